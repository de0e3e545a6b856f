#include "browser/shell/ShellAllocator.h"

#include <cstdlib>

namespace vd::browser::shell {

void* ShellAllocator::Alloc(std::size_t size) {
    if (refuse_ && refuse_(size))
        return nullptr;
    // A zero-byte request still yields a distinct block, as allocators do.
    void* block = std::calloc(size == 0 ? 1 : size, 1);
    if (block)
        ++live_;
    return block;
}

void ShellAllocator::Free(void* block) {
    if (!block)
        return;
    std::free(block);
    --live_;
}

ShellAllocator& ShellMalloc() {
    static ShellAllocator allocator;
    return allocator;
}

} // namespace vd::browser::shell

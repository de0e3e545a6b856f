#pragma once

// The shell allocator: every item identifier list comes from here and goes back here.

#include <QtGlobal>
#include <cstddef>
#include <functional>

namespace vd::browser::shell {

class ShellAllocator {
public:
    // A new zero-filled block, or null when the allocator refuses.
    void* Alloc(std::size_t size);
    void Free(void* block);
    // Blocks handed out and not yet freed.
    qint64 liveBlocks() const { return live_; }
    // While `refuse` returns true for a requested size, requests are refused (tests of the
    // callers' "no list" paths). An empty function restores normal service.
    void setRefusal(std::function<bool(std::size_t)> refuse) { refuse_ = std::move(refuse); }

private:
    qint64 live_ = 0;
    std::function<bool(std::size_t)> refuse_;
};

// The process-wide allocator.
ShellAllocator& ShellMalloc();

} // namespace vd::browser::shell

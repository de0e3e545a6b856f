#include "app/ProcessMemory.h"

#include <malloc.h>

namespace vd::app {

namespace {
// Blocks from this size on are mapped on their own and unmapped when freed. Setting it also
// stops the C library from raising it after each large block freed (up to 32 MB), which is what
// made a freed copy of a text stay in the heap.
constexpr int kOwnMappingBytes = 1 << 20;
} // namespace

void returnLargeBuffersWhenFreed() {
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

} // namespace vd::app

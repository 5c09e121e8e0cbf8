/*
 * Replaces the program's global operator new and delete so that heap requests can be counted per
 * thread. The allocating forms go through Allocate or AllocateAligned, which report the requested
 * size to Note before taking memory from the C heap. Note adds it to the live counters of the
 * calling thread, linked from the innermost outwards. Deletes are not counted, so the totals show
 * requests made, not memory still held.
 */
#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace td::testing {

namespace {
thread_local AllocationCounter* tCurrent = nullptr;
}

// previous_ is set before the body replaces tCurrent, so the outer counter is kept. Counters must
// end in reverse order of creation, on the thread that made them.
AllocationCounter::AllocationCounter() : previous_(tCurrent) { tCurrent = this; }
AllocationCounter::~AllocationCounter() { tCurrent = previous_; }

// With one counter inside another, a 24-byte request adds 1 and 24 to both. Nothing here may
// allocate, since operator new calls it and would recurse.
void AllocationCounter::Note(size_t size) {
    for (AllocationCounter* c = tCurrent; c; c = c->previous_) {
        ++c->count_;
        c->bytes_ += size;
    }
}

}  // namespace td::testing

// Every replaceable form is given here, so that memory from any `new` is returned by the matching
// `delete` of this file: a form left to the library would pair its allocator with our free() and
// the address sanitizer reports that as a mismatch.
namespace {

void* Allocate(std::size_t size) noexcept {
    td::testing::AllocationCounter::Note(size);
    // malloc(0) may return null, which operator new would take as a failure, so at least one byte
    // is asked for.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    td::testing::AllocationCounter::Note(size);
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size ? size : 1) + align - 1) / align * align;
    // For 20 bytes aligned to 16, (20 + 15) / 16 * 16 gives 32; a size of 0 gives 16.
    return std::aligned_alloc(align, rounded);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = AllocateAligned(size, alignment)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

// free accepts null and releases memory from both malloc and aligned_alloc, so the size and
// alignment arguments go unused.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

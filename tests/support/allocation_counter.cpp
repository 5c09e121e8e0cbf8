#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace td::testing {

namespace {
thread_local AllocationCounter* tCurrent = nullptr;
}

AllocationCounter::AllocationCounter() : previous_(tCurrent) { tCurrent = this; }
AllocationCounter::~AllocationCounter() { tCurrent = previous_; }

void AllocationCounter::Note(size_t size) {
    for (AllocationCounter* c = tCurrent; c; c = c->previous_) {
        ++c->count_;
        c->bytes_ += size;
    }
}

}  // namespace td::testing

void* operator new(std::size_t size) {
    td::testing::AllocationCounter::Note(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

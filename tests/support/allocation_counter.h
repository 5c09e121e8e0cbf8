// Counts heap allocations made on this thread while a counter is alive, for "allocates nothing
// per frame" checks. The test binary's operator new reports to it.
#pragma once

#include <cstddef>

namespace td::testing {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    size_t count() const { return count_; }
    size_t bytes() const { return bytes_; }

    static void Note(size_t size);

private:
    size_t count_ = 0;
    size_t bytes_ = 0;
    AllocationCounter* previous_ = nullptr;
};

}  // namespace td::testing

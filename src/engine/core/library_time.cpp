/*
 * Zeroes the per-library time totals; the static reset block switches measuring off first.
 */
#include "engine/core/library_time.h"

#include "engine/core/static_reset.h"

namespace td {

void LibraryTime::Reset() {
    for (uint64_t& n : nanos_) n = 0;
}

namespace {
TD_STATIC_RESET([] {
    LibraryTime::Enable(false);
    LibraryTime::Reset();
});
}  // namespace

}  // namespace td

/*
 * Clears the CPU totals, and registers a static reset that also switches measuring off.
 */
#include "engine/core/frame_cpu.h"

#include "engine/core/static_reset.h"

namespace td {

void FrameCpu::Reset() {
    for (uint64_t& n : nanos_) n = 0;
}

namespace {
TD_STATIC_RESET([] {
    FrameCpu::Enable(false);
    FrameCpu::Reset();
});
}  // namespace

}  // namespace td

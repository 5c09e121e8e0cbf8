// Class-wide state (singletons, shared timers, global flags) registers a reset here so every test
// starts from a fresh process's values.
#pragma once

#include <functional>

namespace td {

class StaticReset {
public:
    // Returns true so it can initialise a namespace-scope bool: TD_STATIC_RESET([] { ... });
    static bool Add(std::function<void()> reset);
    static void RunAll();
};

}  // namespace td

#define TD_STATIC_RESET_CAT2(a, b) a##b
#define TD_STATIC_RESET_CAT(a, b) TD_STATIC_RESET_CAT2(a, b)
#define TD_STATIC_RESET(fn) \
    static const bool TD_STATIC_RESET_CAT(tdStaticReset_, __LINE__) = ::td::StaticReset::Add(fn)

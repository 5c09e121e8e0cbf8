/*
 * Keeps reset callbacks in a function-local list, built on first use, so static initialisers can
 * register in any order.
 */
#include "engine/core/static_reset.h"

#include <vector>

namespace td {

static std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> r;
    return r;
}

bool StaticReset::Add(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return true;
}

void StaticReset::RunAll() {
    for (auto& r : Resets()) r();
}

}  // namespace td

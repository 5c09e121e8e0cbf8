// Records every impact the game asks for, in order.
#pragma once

#include <string>
#include <vector>

#include "platform/haptics.h"

namespace td::testing {

class FakeHaptics : public platform::Haptics {
public:
    void LightImpact() override { calls.push_back("light"); }
    void HeavyImpact() override { calls.push_back("heavy"); }

    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& c : calls) n += c == kind ? 1 : 0;
        return n;
    }

    std::vector<std::string> calls;
};

}  // namespace td::testing

// Scripted moments for screenshot scenarios: callbacks on given frames (counted from the
// object's first Update, so frame 1 is the first frame it sees) and taps on buttons by name,
// delivered the way the UI delivers a player's tap.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace td {

class UIButton;

class UIScriptedSteps : public Behaviour {
public:
    UIScriptedSteps& At(int frame, std::function<void()> step);
    // A tap on the active button called `name` at that frame (nothing when there is none).
    UIScriptedSteps& TapAt(int frame, std::string name);

    // Press, release and click, as a tap on the button would; false when there is no such button.
    static bool Tap(std::string_view name);
    static void Tap(UIButton& button);

    int frame() const { return frame_; }
    void Update() override;

private:
    std::vector<std::pair<int, std::function<void()>>> steps_;
    int frame_ = 0;
};

}  // namespace td

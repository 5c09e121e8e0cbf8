/*
 * Runs queued callbacks when a frame counter, advanced by each Update, reaches their number, and
 * can press named buttons by calling their UI handlers directly.
 */
#include "engine/ui/ui_scripted_steps.h"

#include "engine/core/game_object.h"
#include "engine/ui/ui_controls.h"

namespace td {

UIScriptedSteps& UIScriptedSteps::At(int frame, std::function<void()> step) {
    steps_.emplace_back(frame, std::move(step));
    return *this;
}

// The button is looked up when the step runs, so it need not exist yet; a failed lookup is
// ignored.
UIScriptedSteps& UIScriptedSteps::TapAt(int frame, std::string name) {
    return At(frame, [name = std::move(name)] { Tap(name); });
}

bool UIScriptedSteps::Tap(std::string_view name) {
    GameObject* go = GameObject::Find(name);
    UIButton* button = go ? go->GetComponent<UIButton>() : nullptr;
    if (!button) return false;
    Tap(*button);
    return true;
}

void UIScriptedSteps::Tap(UIButton& button) {
    button.OnUIPress(true);
    button.OnUIPress(false);
    button.OnUIClick();
}

void UIScriptedSteps::Update() {
    ++frame_;
    // Indexed, and each due step runs from a copy: a step may add later steps.
    for (size_t i = 0; i < steps_.size(); ++i) {
        // Frames must match exactly, so a step added for a frame already past never runs.
        if (steps_[i].first != frame_ || !steps_[i].second) continue;
        std::function<void()> step = steps_[i].second;
        step();
    }
}

}  // namespace td

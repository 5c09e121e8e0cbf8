// The start scene's only logic: loads the game scene in the background behind a progress bar that
// creeps at a fixed pace, follows the load, then runs to the end; the game scene is let in only
// when the bar is full. A load that fails shows its one-line reason instead of waiting for ever.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace td {

class AsyncOperation;
class UILabel;
class UISlider;

class LoadingPanel : public Behaviour {
public:
    static constexpr const char* kSceneName = "game";

    UISlider* progressBar = nullptr;
    std::shared_ptr<AsyncOperation> async;
    int toProgress = 0;
    int displayProgress = 0;

    // Scene dressing: the percent under the bar, and the box that replaces the bar on failure.
    UILabel* progressLabel = nullptr;
    GameObject* loadingGroup = nullptr;
    GameObject* errorPanel = nullptr;
    UILabel* errorLabel = nullptr;

    void Start() override;

    // The error box's button: the game cannot go on without its scene.
    void ButtonCloseError();

    bool failed() const { return failed_; }
    const std::string& errorText() const { return error_; }

private:
    Routine loadScene();
    void SetBar();
    // The follow and finish steps move one percent a frame of a 60 fps game: a slow frame takes
    // as many steps as the 1/60 s ticks it covers (rounded), so the bar takes about the same time
    // at any frame rate and never less than one step a frame.
    static constexpr float kStepsPerSecond = 60.f;
    int StepsThisFrame();
    // True (and the error shown) when the load has failed.
    bool CheckFailed();
    void ShowError(const std::string& line);

    bool failed_ = false;
    std::string error_;
};

}  // namespace td

#include "ui/loading_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"

namespace td {

void LoadingPanel::Start() {
    if (progressBar) progressBar->SetValue(0.f);
    if (progressLabel) progressLabel->text = "0%";
    if (errorPanel) errorPanel->SetActive(false);
    StartCoroutine(loadScene());
}

void LoadingPanel::SetBar() {
    if (progressBar) progressBar->SetValue(float(displayProgress) / 100.f);
    if (progressLabel) progressLabel->text = Concat(displayProgress, "%");
}

Routine LoadingPanel::loadScene() {
    co_await WaitForSeconds(0.1f);
    async = SceneManager::LoadSceneAsync(kSceneName);
    // Held back from the start, not only once the bar is about to finish: a quick load would
    // otherwise replace this scene while the bar is still moving.
    async->allowSceneActivation = false;

    // Creep.
    while (async->progress() < 0.6f && displayProgress < 60) {
        if (CheckFailed()) co_return;
        displayProgress += 1;
        SetBar();
        co_await WaitForSeconds(0.08f);
    }
    // Follow.
    while (async->progress() < 0.9f) {
        if (CheckFailed()) co_return;
        toProgress = int(async->progress() * 100.f);
        for (int steps = StepsThisFrame(); steps > 0 && displayProgress < toProgress; --steps) {
            displayProgress += 1;
            SetBar();
        }
        co_await WaitForEndOfFrame();
    }
    async->allowSceneActivation = false;
    toProgress = 100;
    // Finish.
    while (displayProgress < 100) {
        for (int steps = StepsThisFrame(); steps > 0 && displayProgress < 100; --steps) {
            displayProgress += 1;
            SetBar();
        }
        co_await WaitForEndOfFrame();
    }
    // Activation happens at the end of this frame and replaces this scene, ending the routine.
    async->allowSceneActivation = true;
    while (!async->isDone()) {
        if (CheckFailed()) co_return;
        co_await NextFrame();
    }
}

int LoadingPanel::StepsThisFrame() {
    return std::max(1, int(std::lround(Time::unscaledDeltaTime * kStepsPerSecond)));
}

bool LoadingPanel::CheckFailed() {
    if (!async || !async->failed()) return false;
    ShowError(async->error());
    return true;
}

void LoadingPanel::ShowError(const std::string& line) {
    failed_ = true;
    error_ = line.empty() ? std::string("the game could not be loaded") : line;
    // The scene manager has already logged the line.
    if (Application::isHeadless()) {
        Application::Quit(1);
        return;
    }
    Application::SetExitCodeOnClose(1);
    if (loadingGroup) loadingGroup->SetActive(false);
    if (errorLabel) errorLabel->text = error_;
    if (errorPanel) errorPanel->SetActive(true);
}

void LoadingPanel::ButtonCloseError() { Application::Quit(1); }

}  // namespace td

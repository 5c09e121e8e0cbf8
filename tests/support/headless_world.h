// The test world: a fresh engine state per test, fakes installed, frames stepped at 1/60 s.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "platform/memory_preference_store.h"
#include "platform/services.h"

namespace td::testing {

class HeadlessWorld {
public:
    static constexpr float kFrame = 1.f / 60.f;

    // Resets every class-wide value, installs the fakes (memory preferences, data from the
    // source tree's data/) and makes a new current world.
    HeadlessWorld();
    ~HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    World& world() { return *world_; }
    platform::MemoryPreferenceStore& prefs() { return *prefs_; }

    // Builds a scene into the world: `build` plays the role of the scene file.
    void BuildScene(const std::function<void(World&)>& build);
    // Registers and loads a named scene through the scene manager.
    bool LoadScene(const std::string& name);

    GameObject& Create(std::string name, Transform* parent = nullptr) {
        return world_->CreateGameObject(std::move(name), parent);
    }

    // Makes the world count as drawn (as with a window) without a GL context, for tests of
    // geometry that is only built when something draws it.
    void PretendDrawing();

    void StepFrame(float dt = kFrame) { world_->Step(dt); }
    void StepFrames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world_->Step(dt);
    }
    // Frames of 1/60 s until at least `seconds` have passed.
    void StepSeconds(double seconds);
    // Steps until pred() holds or maxFrames ran; returns whether it held.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames = 6000);

private:
    std::unique_ptr<World> world_;
    platform::MemoryPreferenceStore* prefs_ = nullptr;
};

// A full engine reset without a world (used by the fixture and by benchmarks).
void ResetEngineState();

}  // namespace td::testing

/*
 * Gives each test an engine with nothing left over from the one before. The constructor resets the
 * shared state, installs in-memory preferences and then makes the world; the destructor clears the
 * scene manager before the world goes. Tests then build scenes and step frames by hand.
 */
#include "support/headless_world.h"

#include "engine/app/application.h"
#include "engine/core/scene_manager.h"
#include "ui/game_sprites.h"

namespace td::testing {

void ResetEngineState() {
    SceneManager::Reset();
    SceneManager::ClearRegistrations();
    Prefabs::Clear();
    StaticReset::RunAll();
    Application::Reset();
    Time::Reset();
    // A fixed seed makes random results repeat from run to run.
    Random::InitState(12345);
    platform::Services::Reset();
    platform::SetLogSink([](int level, std::string_view text) { Debug::Write(LogLevel(level), text); });
    // The game's pictures, as the program's start-up installs them.
    RegisterGameSprites();
#ifdef TD_DATA_DIR
    DataFiles::SetRoot(TD_DATA_DIR);
#endif
}

HeadlessWorld::HeadlessWorld() {
    ResetEngineState();
    platform::Services services;
    auto prefs = std::make_unique<platform::MemoryPreferenceStore>();
    // Taken before the move, since the installed services own the store afterwards.
    prefs_ = prefs.get();
    services.preferences = std::move(prefs);
    platform::Services::Install(std::move(services));
    world_ = std::make_unique<World>();
}

HeadlessWorld::~HeadlessWorld() {
    SceneManager::Reset();
    world_.reset();
    StaticReset::RunAll();
    platform::Services::Reset();
}

void HeadlessWorld::BuildScene(const std::function<void(World&)>& build) {
    {
        // The batch must close before SceneLoaded runs, hence the inner block.
        World::LifecycleBatch batch(*world_);
        build(*world_);
    }
    world_->SceneLoaded();
}

bool HeadlessWorld::LoadScene(const std::string& name) { return SceneManager::LoadScene(name); }

void HeadlessWorld::StepSeconds(double seconds) {
    // The small allowance absorbs rounding, so one second does not take a 61st frame.
    double end = Time::time + seconds - 1e-6;
    while (Time::time < end) world_->Step(kFrame);
}

bool HeadlessWorld::StepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        world_->Step(kFrame);
    }
    return pred();
}

void HeadlessWorld::PretendDrawing() {
    struct StandIn final : WorldSystem {
        bool Draws() const override { return true; }
    };
    world_->AddSystem(std::make_unique<StandIn>());
}

}  // namespace td::testing

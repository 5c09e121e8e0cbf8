// The game's class-wide pointers and hooks outside the managers, each held by the world it was set
// in: another world does not see it and it goes with its world.
#include <gtest/gtest.h>

#include <string>

#include "camera/cam_shake.h"
#include "services/object_pooler.h"
#include "services/sdk_manager.h"
#include "support/world_scoped.h"
#include "weapons/effects_manager.h"

namespace td {
namespace {

using testing::WorldScopedCase;
class GameClassWide : public ::testing::TestWithParam<WorldScopedCase> {};

TEST_P(GameClassWide, BelongsToItsWorld) { testing::ExpectWorldScoped(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    WorldServices, GameClassWide,
    ::testing::Values(
        WorldScopedCase{"CameraShaker",
                        [](World& w) { w.CreateGameObject("Camera").AddComponent<CamShake>(); },
                        [] {
                            World* w = World::Current();
                            return w && w->GetService<CamShake>() != nullptr;
                        }},
        // Set by the manager as it wakes.
        WorldScopedCase{"EffectsRoot", [](World& w) { w.CreateGameObject("Effects").AddComponent<EffectsManager>(); },
                        [] {
                            World* w = World::Current();
                            return w && w->GetService<EffectsManager>() != nullptr;
                        }},
        WorldScopedCase{"PoolsLoadedHook", [](World&) { ObjectPooler::PoolsLoadedCallback = [] {}; },
                        [] { return static_cast<bool>(ObjectPooler::PoolsLoadedCallback); }},
        // Made on first use.
        WorldScopedCase{"SdkManager", [](World&) { SDKManager::Of(*World::Current()); },
                        [] {
                            World* w = World::Current();
                            return w && w->GetService<SDKManager>() != nullptr;
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace td

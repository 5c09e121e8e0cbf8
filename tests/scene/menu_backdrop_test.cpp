// The arena behind the menu loses scenery with the graphics quality and never shows what a match
// left on it; a match shows it whole.
#include <gtest/gtest.h>

#include "engine/physics/layer_mask.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/registry.h"
#include "engine/render/render_quality.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "scene/game_scene.h"
#include "scene/menu_backdrop.h"
#include "state/spawn_item.h"
#include "support/headless_world.h"
#include "ui/end_panel.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_panel.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_death_links.h"
#include "vehicles/car_health.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Puts one camera and one MenuBackdrop through a table of quality levels and menu or match states,
// stepping a frame after each change and then reading the camera's cullingMask. A set bit means
// the layer is drawn.
TEST(MenuBackdrop, TheQualityLeavesSceneryOutOfTheMenuViewOnly) {
    HeadlessWorld hw;
    const int props = LayerMask::NameToLayer("CrashItem"), scenery = LayerMask::NameToLayer("StaticObstacle");
    ASSERT_GE(props, 0);
    ASSERT_GE(scenery, 0);
    uint32_t matchOnly = 0;  // what a match leaves lying about never shows behind the menu
    for (const char* layer : {"Pickup", "Effect", "Bullet"}) {
        const int l = LayerMask::NameToLayer(layer);
        ASSERT_GE(l, 0) << layer;
        matchOnly |= 1u << l;
    }
    Camera& cam = hw.Create("Main Camera").AddComponent<Camera>();
    MenuBackdrop& backdrop = hw.Create("Backdrop").AddComponent<MenuBackdrop>();
    backdrop.camera = &cam;
    struct Case {
        QualityLevel level;
        bool inMenu, propsShown, sceneryShown;
    };
    // The backdrop stays alive across the rows, so their order matters. Low in the menu clears
    // both scenery bits, and the next row changes only inMenu, so the bits must come back without
    // a new quality level. The last row repeats the first to show that nothing sticks from the
    // rows between.
    for (const Case& c : {Case{QualityLevel::High, true, true, true}, Case{QualityLevel::Medium, true, false, true},
                          Case{QualityLevel::Low, true, false, false}, Case{QualityLevel::Low, false, true, true},
                          Case{QualityLevel::High, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << QualityLevelName(c.level) << (c.inMenu ? " menu" : " match"));
        RenderQuality::SetCurrent(RenderQuality::For(c.level));
        backdrop.inMenu = c.inMenu;
        hw.StepFrame();
        EXPECT_EQ((cam.cullingMask >> props) & 1u, c.propsShown ? 1u : 0u);
        EXPECT_EQ((cam.cullingMask >> scenery) & 1u, c.sceneryShown ? 1u : 0u);
        EXPECT_EQ(cam.cullingMask & matchOnly, c.inMenu ? 0u : matchOnly);
        // ORing in the layers checked above fills their bits whatever their state, so the result
        // is all ones only if no other layer was cleared.
        EXPECT_EQ(cam.cullingMask | (1u << props) | (1u << scenery) | matchOnly, 0xffffffffu)
            << "nothing else is left out";
    }
}

// Climbs from the transform itself up through its parents, so an object that bears the root's name
// counts as under it too.
bool Under(const Transform& t, const char* rootName) {
    for (const Transform* p = &t; p; p = p->parent())
        if (p->gameObject().name() == rootName) return true;
    return false;
}

// A desert match with wrecks and a pickup left lying, then CONTINUE on its result: the menu
// stands in its own grass arena again, seen from its own view, and nothing the camera draws is
// left of the match.
TEST(MenuBackdrop, AfterAMatchTheMenuStandsInItsOwnSceneWithNothingOfTheMatch) {
    HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.StepSeconds(0.5);
    GameManager& gm = *hw.world().GetService<GameManager>();
    ASSERT_EQ(gm.gameWorlds.size(), 3u);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The view is noted before the match starts, as the match may move the camera and change its
    // field of view.
    const Vector3 menuEye = cam->transform().position();
    const float menuFov = cam->fieldOfView;

    gm.fixedGameStyle = E_GameStyle::StyleDesert;
    gm.menuPanel->battle->ButtonStartGame();
    hw.StepSeconds(5.5);
    ASSERT_EQ(gm.match.mGameState, E_GameState::RunGame);
    ASSERT_TRUE(gm.gameWorlds[2]->gameObject().activeInHierarchy());
    // AliveCar(0) is asked again on each pass, so a later pass takes whichever car stands first
    // among the living by then. A null answer skips the pass.
    for (int i = 0; i < 3; ++i)
        if (CarController* car = hw.world().GetService<OpponentRoster>()->AliveCar(0))
            car->GetComponent<CarHealth>()->Hurt(1e6f, static_cast<CarController*>(nullptr));
    // A pickup on a spawn point of the grass arena, as an earlier match there would leave it.
    GameObject& pickup = hw.Create("Leftover pickup");
    // The pickup hangs under an arena that is active again in the menu, so its layer is what has
    // to keep it out of the picture.
    pickup.SetLayer(LayerMask::NameToLayer("Pickup"));
    pickup.transform().SetParent(&gm.gameWorlds[0]->spawnItems[0]->transform(), false);
    hw.StepSeconds(0.5);
    gm.GamePreOver(false);
    hw.StepSeconds(2.0);
    ASSERT_TRUE(gm.endPanel->gameObject().activeInHierarchy());
    gm.endPanel->ButtonReset();
    hw.StepSeconds(1.0);

    EXPECT_TRUE(gm.gameWorlds[0]->gameObject().activeInHierarchy()) << "the menu's own arena";
    EXPECT_FALSE(gm.gameWorlds[2]->gameObject().activeInHierarchy()) << "not the desert just played";
    EXPECT_TRUE(gm.gameWorldLights[0]->activeInHierarchy());
    EXPECT_FALSE(gm.gameWorldLights[2]->activeInHierarchy());
    EXPECT_EQ(gm.currentGameWorld.get(), gm.gameWorlds[0].get());
    EXPECT_LT(Vec3::Distance(cam->transform().position(), menuEye), 0.01f) << "the menu's own view";
    EXPECT_NEAR(cam->fieldOfView, menuFov, 0.01f);
    EXPECT_EQ(hw.world().FindObjectOfType<CarController>(), nullptr);
    for (MeshRenderer* r : EnabledList<MeshRenderer>::All()) {
        const int layer = r->gameObject().layer();
        // Renderers the camera would not draw are passed over. The range test comes before the
        // shift, since shifting by a negative layer or by 32 and more is undefined. A renderer
        // with such a layer is not skipped and must pass the root check.
        if (r->shadowsOnly || (layer >= 0 && layer < 32 && !(cam->cullingMask & (1u << layer)))) continue;
        const Transform& t = r->transform();
        EXPECT_TRUE(Under(t, "Grass World") || Under(t, "BattleShowroom") || Under(t, "GarageShowroom"))
            << r->gameObject().name() << " shows behind the menu";
    }
    // The leftover pickup was given no MeshRenderer, so the loop above cannot meet it. Its layer's
    // bit in the mask is tested instead.
    EXPECT_FALSE(cam->cullingMask & (1u << pickup.layer())) << "the pickup left lying does not show";
}

}  // namespace
}  // namespace td

// The arena behind the menu loses scenery with the graphics quality; a match shows it whole.
#include <gtest/gtest.h>

#include "engine/physics/layer_mask.h"
#include "engine/render/camera.h"
#include "engine/render/render_quality.h"
#include "scene/menu_backdrop.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

TEST(MenuBackdrop, TheQualityLeavesSceneryOutOfTheMenuViewOnly) {
    HeadlessWorld hw;
    const int props = LayerMask::NameToLayer("CrashItem"), scenery = LayerMask::NameToLayer("StaticObstacle");
    ASSERT_GE(props, 0);
    ASSERT_GE(scenery, 0);
    Camera& cam = hw.Create("Main Camera").AddComponent<Camera>();
    MenuBackdrop& backdrop = hw.Create("Backdrop").AddComponent<MenuBackdrop>();
    backdrop.camera = &cam;
    struct Case {
        QualityLevel level;
        bool inMenu, propsShown, sceneryShown;
    };
    for (const Case& c : {Case{QualityLevel::High, true, true, true}, Case{QualityLevel::Medium, true, false, true},
                          Case{QualityLevel::Low, true, false, false}, Case{QualityLevel::Low, false, true, true},
                          Case{QualityLevel::High, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << QualityLevelName(c.level) << (c.inMenu ? " menu" : " match"));
        RenderQuality::SetCurrent(RenderQuality::For(c.level));
        backdrop.inMenu = c.inMenu;
        hw.StepFrame();
        EXPECT_EQ((cam.cullingMask >> props) & 1u, c.propsShown ? 1u : 0u);
        EXPECT_EQ((cam.cullingMask >> scenery) & 1u, c.sceneryShown ? 1u : 0u);
        EXPECT_EQ(cam.cullingMask | (1u << props) | (1u << scenery), 0xffffffffu) << "nothing else is left out";
    }
}

}  // namespace
}  // namespace td

/*
 * Shows the loading screen and does the slow preparation for the game scene. The screen holds a
 * progress group and a hidden error box, both handed to the LoadingPanel that works them. The
 * preparation runs off the main thread: it loads the font, the sounds, the pictures and the arenas
 * in turn, reports a fraction that ends at 1 and returns the data the scene is then built from. A
 * font that cannot be loaded ends it with a DataError.
 */
#include "scene/start_scene.h"

#include "engine/app/application.h"
#include "engine/audio/sound_library.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_font.h"
#include "scene/daily_scene.h"
#include "scene/game_scene.h"
#include "scene/panels_scene.h"
#include "ui/loading_panel.h"

namespace td {

namespace {

constexpr UIBuilder ui{};

}  // namespace

LoadingPanel& BuildLoadingScreen(World& world) {
    GameObject& rootGo = world.CreateGameObject("UI Root");
    UIRoot& root = rootGo.AddComponent<UIRoot>();
    Transform& rt = rootGo.transform();
    const Vector2 canvas = root.size();

    // The negative inset takes the background 4 units past the canvas on each side, so no gap
    // shows at the border.
    ui.Fill(ui.Sprite("Background", rt, "white", {0.f, 0.f}, {canvas.x + 4.f, canvas.y + 4.f}, 0, Color::Hex("#1b2a4a"))
                .gameObject(),
            {-4.f, -4.f});
    UIAnchor& band =
        ui.Pin(ui.Sprite("Band", rt, "white", {0.f, 120.f}, {canvas.x + 4.f, 230.f}, 1, Color::Hex("#24396a")),
               UIBuilder::kCenter);
    band.stretchWidth = true;
    band.inset = {-4.f, 0.f};
    ui.Sprite("Emblem", rt, "icon_battle", {0.f, 178.f}, {96.f, 96.f}, 2);
    ui.Label("Title", rt, "TURRET DERBY", {0.f, 80.f}, {900.f, 110.f}, 92, Color::Hex("#ffd23a"), 3);

    GameObject& group = ui.Node("Loading", rt, {0.f, -150.f});
    UISprite& barBg = ui.Sliced("ProgressBar", group.transform(), "bar_bg", {0.f, 0.f}, {760.f, 44.f}, 2);
    // Smaller than the trough by 12 and 10, which leaves a rim of 6 at the ends and 5 above and
    // below.
    UISprite& fill = ui.Sliced("Fill", barBg.transform(), "bar_fill_yellow", {0.f, 0.f}, {748.f, 34.f}, 1);
    UISlider& bar = barBg.gameObject().AddComponent<UISlider>();
    bar.foregroundWidget = Ref<UIWidget>(&fill);
    UILabel& percent = ui.Label("Percent", group.transform(), "0%", {0.f, 0.f}, {200.f, 40.f}, 30, Color::White(), 4);
    ui.Label("Caption", group.transform(), "Loading the arenas...", {0.f, 62.f}, {760.f, 44.f}, 32,
             Color::Hex("#cfe0ff"), 3);
    ui.Label("Tip", group.transform(), "Your car always drives: steer with the keys, a gamepad or the on-screen stick; your gun fires by itself.", {0.f, -74.f},
             {1000.f, 40.f}, 26, Color::Hex("#9fb4dc"), 3);

    // Shown instead of the bar when the game cannot be loaded.
    GameObject& errorGo = ui.Node("LoadError", rt, {0.f, -130.f});
    ui.Sliced("Box", errorGo.transform(), "panel_dark", {0.f, 0.f}, {960.f, 250.f}, 5);
    ui.Label("Heading", errorGo.transform(), "The game could not be loaded", {0.f, 82.f}, {900.f, 48.f}, 38,
             Color::Hex("#ff7a6a"), 6);
    UILabel& errorLine = ui.Label("Reason", errorGo.transform(), "", {0.f, 10.f}, {900.f, 80.f}, 26, Color::White(), 6);
    errorLine.outline = false;
    errorLine.multiLine = true;  // a long reason wraps
    // Made without an action because the panel it calls does not exist yet; the click is added
    // once it does.
    UIButton& close = ui.Button("ButtonClose", errorGo.transform(), "button_red", "Quit", {0.f, -80.f}, {220.f, 70.f},
                                34, nullptr, 6);

    LoadingPanel& panel = rootGo.AddComponent<LoadingPanel>();
    panel.progressBar = &bar;
    panel.progressLabel = &percent;
    panel.loadingGroup = &group;
    panel.errorPanel = &errorGo;
    panel.errorLabel = &errorLine;
    close.AddOnClick([&panel] { panel.ButtonCloseError(); });
    errorGo.SetActive(false);
    return panel;
}

std::shared_ptr<GameSceneData> PrepareGameScene(const std::function<void(float)>& progress) {
    // Without its font the game cannot show a word: stop the load with the reason instead.
    std::string fontError;
    if (!UIFont::Load(UIFont::DefaultFile(), &fontError)) throw DataError("the game's font: " + fontError);
    // Skipped when the sounds are already there, so preparing the scene again does not load them
    // twice.
    if (!SoundLibrary::loaded()) SoundLibrary::LoadDefault();
    progress(0.1f);
    // Headless nothing shows them; a sprite something asks for is still drawn then.
    if (!Application::isHeadless()) SpriteAtlas::Current().DrawAll();
    progress(0.2f);
    // Arena loading reports 0 to 1, mapped here onto 0.2 to 0.9: half done shows as 0.2 + 0.35 =
    // 0.55. The rest of the bar is left for the menu's pictures.
    auto data = std::make_shared<GameSceneData>(
        GameSceneData::Load([&progress](float arenas) { progress(0.2f + 0.7f * arenas); }));
    // The menu's own pictures (the box cards' car icons, the reveal, the wheel) are drawn here
    // too, while the bar still has to run, instead of on the main thread once the scene is let in.
    if (!Application::isHeadless()) {
        // Both registrations come before the second DrawAll, since the first one ran without them.
        RegisterPanelSprites();
        RegisterDailySprites();
        SpriteAtlas::Current().DrawAll();
    }
    progress(1.f);
    return data;
}

void RegisterLoadingScenario() {
    Scenario s;
    s.name = "loading";
    s.description = "the loading screen with its bar part-way";
    s.defaultFrames = 60;
    s.build = [](World& world) {
        GameObject& cam = world.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        // The camera clears to the same colour as the Background sprite.
        cam.AddComponent<Camera>().backgroundColor = Color::Hex("#1b2a4a");
        BuildLoadingScreen(world);
    };
    Scenarios::Register(std::move(s));
}

}  // namespace td

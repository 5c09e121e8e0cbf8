#include "scene/game_scene.h"

#include "engine/core/engine.h"
#include "camera/cam_root.h"
#include "camera/cam_shake.h"
#include "camera/camera_manager.h"
#include "camera/scenery_fader.h"
#include "engine/audio/audio_listener.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "vehicles/car_ai_manager.h"
#include "vehicles/car_controller.h"
#include "weapons/effects_manager.h"
#include "scene/arena_builder.h"
#include "scene/car_templates.h"
#include "scene/crash_props.h"
#include "scene/focus_scene.h"
#include "scene/gun_templates.h"
#include "scene/menu_backdrop.h"
#include "scene/opponent_templates.h"
#include "scene/panels_scene.h"
#include "scene/scenes.h"
#include "scene/services_scene.h"
#include "scene/setting_scene.h"
#include "scene/startup_analytics.h"
#include "ui/frame_overlay.h"
#include "ui/gold_counter.h"

namespace td {

namespace {
constexpr size_t kMenuArena = 0;  // grass
}  // namespace

GameSceneData GameSceneData::Load(const std::function<void(float)>& progress) {
    GameSceneData d;
    for (size_t i = 0; i < kArenaNames.size(); ++i) {
        d.arenas[i] = ArenaData::LoadNamed(kArenaNames[i]);
        d.navMeshes[i] = BakeArenaNavMesh(d.arenas[i]);
        if (progress) progress(float(i + 1) / float(kArenaNames.size()));
    }
    return d;
}

UILabel& BuildGoldCounter(World& world, Transform& canvas) {
    GameObject& goldGo = world.CreateGameObject("GoldLabel", &canvas);
    // Low enough to stay clear of the off-screen arrows along the top edge.
    UIBuilder::Pin(goldGo, UIBuilder::kTopRight, {-150.f, -50.f});
    UILabel& gold = goldGo.AddComponent<UILabel>();
    gold.width = 180.f;
    gold.height = 48.f;
    gold.fontSize = 40;
    gold.alignment = UILabel::Alignment::Right;
    gold.color = Color(1.f, 0.86f, 0.22f, 1.f);
    gold.outline = true;
    TweenScale& pulse = goldGo.AddComponent<TweenScale>();
    pulse.from = Vector3(1.3f, 1.3f, 1.f);
    pulse.to = Vector3(1.f);
    pulse.duration = 0.3f;
    pulse.method = UITweener::Method::EaseOut;
    pulse.SetEnabled(false);
    goldGo.AddComponent<GoldCounter>();
    // The coin beside the number says what it counts; it pulses with it.
    UIBuilder::Sprite("Coin", goldGo.transform(), "coin", {118.f, 0.f}, {44.f, 44.f}, 1);
    return gold;
}

void BuildGameScene(World& world, const GameSceneData& data) {
    world.CreateGameObject("GameRoot");
    // A broken layer table stops start-up here, naming the field, rather than in the first match.
    PhysicsLayers::LoadFromDataFiles();
    // The templates the pools and the template lookup name: guns, bullets and effects first
    // (cars mount guns), then the cars, their health bars and wrecks.
    RegisterWeaponTemplates();
    RegisterCarTemplates();
    HealthPickupPrefab();
    CheckTemplateReferences();
    // Template lookup, pools, profile store and interface sounds wake first: everything after
    // them reads the profile.
    BuildServices(world);

    GameObject& camGo = world.CreateGameObject("Main Camera");
    camGo.SetTag("MainCamera");
    Camera& cam = camGo.AddComponent<Camera>();
    camGo.AddComponent<AudioListener>();
    cam.fieldOfView = 45.f;
    // A window narrower than 16:9 sees as much of the arena across, with more above and below.
    cam.keepWidthOfAspect = 16.f / 9.f;
    cam.farClipPlane = 400.f;
    cam.backgroundColor = Color(0.56f, 0.83f, 1.f, 1.f);
    camGo.transform().SetPosition({12.f, 35.f, -16.f});
    camGo.transform().LookAt(kVec3Zero);

    // The camera director and its two view markers: the menu looks down on the arena standing
    // behind it; the match view sits at the chase offset from the player's car, looking at it.
    const Vector3 chaseOffset{12.f, 35.f, -16.f};
    GameObject& menuView = world.CreateGameObject("MenuCameraView");
    menuView.transform().SetPositionAndRotation(chaseOffset, Quat::LookRotation(-chaseOffset));
    GameObject& gameView = world.CreateGameObject("GameCameraView");
    gameView.transform().SetPositionAndRotation(chaseOffset, Quat::LookRotation(-chaseOffset));
    camGo.AddComponent<CamRoot>();
    camGo.AddComponent<CamShake>();
    GameObject& directorGo = world.CreateGameObject("CameraManager");
    CameraManager& director = directorGo.AddComponent<CameraManager>();
    director.mCamera = &cam;
    director.menuCameraTrans = &menuView.transform();
    director.menuCameraFieldView = 45.f;
    director.gameCameraTrans = &gameView.transform();
    director.gameCameraFieldView = 40.f;
    director.offset = chaseOffset;
    director.SwitchToMenu(true);
    // After the director has moved the camera: scenery covering the player's car fades.
    directorGo.AddComponent<SceneryFader>().mCamera = &cam;

    // The arenas, built switched off; the match manager switches on the one it draws.
    std::vector<GameWorld*> worlds;
    std::vector<GameObject*> lights;
    const Prefab* pickup = HealthPickupPrefab();
    for (size_t i = 0; i < data.arenas.size(); ++i) {
        BuiltArena built = BuildArena(world, data.arenas[i], pickup, data.navMeshes[i]);
        if (built.world) PlaceCrashItems(built.world->gameObject(), int(i));
        worlds.push_back(built.world);
        lights.push_back(built.light);
    }

    // UI roots: the screen canvas (gold counter, and later the panels), the pixel canvas of the
    // off-screen arrows, and the world-space canvas of the health bars.
    GameObject& uiGo = world.CreateGameObject("UI Root");
    uiGo.AddComponent<UIRoot>();
    BuildGoldCounter(world, uiGo.transform());

    GameObject& arrowsGo = world.CreateGameObject("EdgeArrows");
    UIRoot& arrows = arrowsGo.AddComponent<UIRoot>();
    arrows.mode = UIRoot::Mode::ScreenPixels;
    // Marks on the arena: under the panels, gone while the result or a reveal covers the screen.
    arrows.beneathPanels = true;
    GameObject& barsGo = world.CreateGameObject("BloodUI");
    UIRoot& bars = barsGo.AddComponent<UIRoot>();
    bars.mode = UIRoot::Mode::WorldSpace;

    // The frame-time overlay over everything (F3), and Auto quality's first measurement.
    GameObject& overlayGo = world.CreateGameObject("FrameTimeOverlay");
    overlayGo.AddComponent<UIRoot>().sortingOrder = UIFocusNavigator::kHighlightSortingOrder + 2;
    GameObject& overlayText = world.CreateGameObject("Text", &overlayGo.transform());
    UIBuilder::Pin(overlayText, UIBuilder::kTopLeft, {190.f, -24.f});
    UILabel& overlayLabel = overlayText.AddComponent<UILabel>();
    overlayLabel.width = 360.f;
    overlayLabel.height = 32.f;
    overlayLabel.fontSize = 24;
    overlayLabel.alignment = UILabel::Alignment::Left;
    overlayLabel.outline = true;
    overlayText.SetActive(false);
    overlayGo.AddComponent<FrameTimeOverlay>().label = &overlayLabel;
    overlayGo.AddComponent<AutoQualityProbe>();

    GameObject& carsGo = world.CreateGameObject("GameWorld");

    // Hit effects, blasts and wrecks are parented here.
    world.CreateGameObject("EffectsManager").AddComponent<EffectsManager>();

    GameObject& managerGo = world.CreateGameObject("GameManager");
    GameManager& gm = managerGo.AddComponent<GameManager>();
    managerGo.AddComponent<StartupAnalytics>();
    gm.match.healthBarTransform = &barsGo.transform();
    gm.match.gameWorldTrans = &carsGo.transform();
    gm.gameWorlds.assign(worlds.begin(), worlds.end());
    gm.gameWorldLights.assign(lights.begin(), lights.end());
    gm.match.edgeArrowTrans = &arrowsGo.transform();
    // The opponents are parented under it, at the world's origin.
    CarAIManager& opponents = BuildCarAIManager(world);
    // The camera turns to the match and the opponents take the arena once the player's car
    // stands on it; the opponents leave as the match is cleared away, before the menu shows.
    const Ref<CameraManager> directorRef = &director;
    const Ref<CarAIManager> opponentsRef = &opponents;
    gm.match.onMatchStarted.Connect([&gm, directorRef, opponentsRef] {
        if (directorRef)
            if (CarController* player = gm.match.mPlayer.get()) directorRef->SwitchToGame(player->transform().position(), true);
        if (opponentsRef) opponentsRef->InitAICar();
    });
    gm.match.onMatchReset.Connect([opponentsRef] {
        if (opponentsRef) opponentsRef->ResetAICars();
    });
    // The menu's backdrop follows the graphics quality; a match shows the arena whole. Back from
    // a match, the menu stands again in its own arena, seen from its own view at once: not in
    // the arena just played, from where the player's car last stood.
    MenuBackdrop& backdrop = directorGo.AddComponent<MenuBackdrop>();
    backdrop.camera = &cam;
    const Ref<MenuBackdrop> backdropRef(&backdrop);
    gm.match.onMatchStarting.Connect([backdropRef] {
        if (backdropRef) backdropRef->inMenu = false;
    });
    gm.match.onMatchReset.Connect([&gm, backdropRef, directorRef] {
        if (backdropRef) backdropRef->inMenu = true;
        gm.ShowArena(kMenuArena);
        if (directorRef) directorRef->SwitchToMenu(true);
    });
    // The screens: menu, HUD and result, on the screen canvas.
    const PanelRefs panels = BuildPanels(world, uiGo.transform());
    WirePanels(gm, panels);
    // The settings view inside the menu, the settings panel and the battle view's gear.
    if (panels.menu) BuildSettings(world, uiGo.transform(), *panels.menu);
    // Which panels the keyboard and gamepad focus walks, and what Back does on each.
    WireFocusScopes(world, panels);

    // The grass arena stands behind the menu.
    gm.ShowArena(kMenuArena);

    // The pictures the panels registered (car, gun and card icons) are drawn now, while the
    // loading screen still stands, instead of in the menu's first frames. Headless, nothing draws.
    if (world.drawing()) SpriteAtlas::Current().DrawAll();
}

void BuildGameScene(World& world) { BuildGameScene(world, GameSceneData::Load()); }

}  // namespace td

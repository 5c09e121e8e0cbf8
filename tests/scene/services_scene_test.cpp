// The game scene's services: built in wake order from the shipped data, a scene missing one stops
// at its build naming the part and the manager, and a broken data file stops the game with one
// line naming file and field, and exit code 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/ui/ui_root.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "scene/arena_builder.h"
#include "scene/arena_data.h"
#include "scene/car_templates.h"
#include "scene/crash_props.h"
#include "scene/gun_templates.h"
#include "scene/panels_scene.h"
#include "scene/scenes.h"
#include "scene/services_scene.h"
#include "services/object_pooler.h"
#include "services/prefab_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "support/headless_world.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_panel.h"

namespace td {
namespace {

// Takes a service out by destroying the whole object that carries it. It must go at once, because
// the builder under test runs next within the same scene build and has to find none. A failed
// ASSERT here returns from this helper only, not from the test that called it.
template <class T>
void LeaveOut(World& w) {
    T* made = w.FindObjectOfType<T>(true);
    ASSERT_NE(made, nullptr);
    w.DestroyImmediate(&made->gameObject());
}

TEST(ServicesScene, BuildsFromTheShippedDataInWakeOrder) {
    testing::HeadlessWorld hw;
    hw.BuildScene([](World& w) { BuildServices(w); });
    ASSERT_NE(World::Current()->GetService<PrefabManager>(), nullptr);
    ASSERT_NE(World::Current()->GetService<DataManager>(), nullptr);
    ASSERT_NE(World::Current()->GetService<ObjectPooler>(), nullptr);
    ASSERT_NE(World::Current()->GetService<SoundManager>(), nullptr);
    // The profile saw the catalogue when it woke.
    EXPECT_EQ(World::Current()->GetService<DataManager>()->GetCarLevelById("001"), 1);
    EXPECT_EQ(World::Current()->GetService<DataManager>()->carLevelData.size(), 9u);
    // The level comes from the profile and the row from the catalogue, so this fails if the two
    // disagree about gun 004.
    ASSERT_NE(World::Current()->GetService<Catalogue>()->GetGunLevelData("004", World::Current()->GetService<DataManager>()->GetGunLevelById("004")),
              nullptr);
    // This counts the templates on the pooler's list. The pools themselves are loaded over later
    // frames, and none has been stepped here.
    EXPECT_EQ(World::Current()->GetService<ObjectPooler>()->PooledObjects.size(), 11u);
}

// The game scene's own builders over services with one manager taken out: the build stops at once,
// naming the part that needs it and the manager, even where that part is switched off (the HUD
// under the menu, the crash props of an arena not yet drawn).
TEST(ServicesScene, ASceneMissingOneManagerStopsAtTheBuildNamingThePartAndTheManager) {
    // Both steps are plain function pointers, which the LeaveOut instances and the lambdas below
    // convert to because they capture nothing.
    struct Case {
        const char* leftOut;
        void (*leaveOut)(World&);
        void (*build)(World&);
        const char* message;
    };
    auto screens = [](World& w) {
        GameObject& ui = w.CreateGameObject("UI Root");
        ui.AddComponent<UIRoot>();
        BuildPanels(w, ui.transform());
    };
    auto matchManager = [](World& w) { w.CreateGameObject("GameManager").AddComponent<GameManager>(); };
    auto arena = [](World& w) {
        BuiltArena built = BuildArena(w, ArenaData::LoadNamed("grass"), HealthPickupPrefab(), nullptr);
        ASSERT_NE(built.world, nullptr);
        PlaceCrashItems(built.world->gameObject(), 0);
    };
    const Case cases[] = {
        {"sounds", LeaveOut<SoundManager>, screens, "GamePanel needs a SoundManager in its world, and there is none"},
        {"analytics", LeaveOut<SDKManager>, matchManager, "GameManager needs a SDKManager in its world, and there is none"},
        {"templates", LeaveOut<PrefabManager>, matchManager, "GameManager needs a PrefabManager in its world, and there is none"},
        {"pools", LeaveOut<ObjectPooler>, arena, "CrashItem needs an ObjectPooler in its world, and there is none"},
    };
    // Each case gets a fresh world, so a manager destroyed for one case is there again for the
    // next.
    for (const Case& c : cases) {
        testing::HeadlessWorld hw;
        RegisterWeaponTemplates();
        RegisterCarTemplates();
        // The starting text matches no expected message, so a build that throws nothing fails the
        // comparison below and says why.
        std::string message = "no WiringError";
        try {
            hw.BuildScene([&](World& w) {
                // The order is the point: all services first, then one removed, then the part that
                // needs it.
                BuildServices(w);
                c.leaveOut(w);
                c.build(w);
            });
        } catch (const WiringError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message) << c.leftOut;
    }
}

// The game scene loaded a second time in one world: its parts work with its own managers (the
// first scene's are gone) and with the analytics hub the first one left, which outlives loads.
TEST(ServicesScene, AReloadedGameSceneWiresItsPartsToItsOwnManagers) {
    testing::HeadlessWorld hw;
    // The recording backend goes in before the first load, so that it is in place for whatever the
    // scene plays.
    RecordingAudioBackend& audio = AudioEngine::UseRecording();
    RegisterGameScenes();
    ASSERT_TRUE(hw.LoadScene("game"));
    hw.StepFrames(2);
    SDKManager* hub = hw.world().GetService<SDKManager>();
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(hw.LoadScene("game"));
    EXPECT_EQ(hw.world().GetService<SDKManager>(), hub);
    MenuPanel* menu = hw.world().FindObjectOfType<MenuPanel>();
    ASSERT_TRUE(menu && menu->battle);
    // Loading may already have played this sound, so only the difference counts. Exactly one more
    // play is expected from one Refresh.
    const int carOut = audio.CountPlayed("menu_car_out");
    menu->battle->Refresh(true);
    EXPECT_EQ(audio.CountPlayed("menu_car_out"), carOut + 1);
    menu->battle->ButtonStartGame();
    hw.StepSeconds(4.0);
    EXPECT_GE(audio.CountPlayed("countdown_beep"), 1);
    GameManager* gm = hw.world().GetService<GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_NE(gm->match.mPlayer.get(), nullptr) << "the second match manager made the player's car";
}

// The outcome of one run of the game: its exit code, or -1 if it did not exit normally, and all it
// wrote to stderr.
struct GameRun {
    int code;
    std::string err;
};

// Runs the game as a child process and waits for it, because a run that ends the process could not
// be checked from inside the test. The arguments are taken by value because execv wants writable
// strings, and argv points straight into them.
GameRun RunGame(std::vector<std::string> args, const std::filesystem::path& dir) {
    std::string errFile = (dir / "err").string();
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen(errFile.c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(TD_GAME_EXE)};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(TD_GAME_EXE, argv.data());
        // Reached only if execv failed. The code 127 cannot be mistaken for the 1 the test
        // expects, and _exit leaves without running the exit handlers or flushing the buffers
        // copied from the test process.
        _exit(127);
    }
    // The wait has to come before the read, or the error file could still be incomplete.
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

TEST(ServicesScene, BrokenDataFileStopsTheGameNamingFileAndField) {
    // The process id keeps test runs going on side by side out of each other's directory. Whatever
    // an earlier process with the same id left is cleared first, and the edits below touch only
    // this copy of the data.
    auto dir = std::filesystem::temp_directory_path() / ("td-baddata-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(TD_DATA_DIR, dir / "data", std::filesystem::copy_options::recursive);

    struct Break {
        std::string file;
        std::function<void(nlohmann::json&)> edit;
        std::string message;
    };
    // Each edit breaks one rule. Erasing entry 10 of carLevelData leaves 10 of the 11 levels.
    // Erasing cars[3] moves the next car up, so "005" stands where "004" is expected.
    std::vector<Break> breaks = {
        {"game_config.json", [](nlohmann::json& j) { j["cars"][0]["carLevelData"].erase(10); },
         "game_config.json: cars[0].carLevelData: has 10 entries, expected 11 (levels 0 to 10)"},
        {"game_config.json", [](nlohmann::json& j) { j["guns"][2]["gunLevelData"][3]["level_attack_speed"] = -1; },
         "game_config.json: guns[2].gunLevelData[3].level_attack_speed: must be greater than 0"},
        {"catalogue.json", [](nlohmann::json& j) { j["guns"] = nlohmann::json::array(); },
         "catalogue.json: guns: must list at least one entry"},
        {"catalogue.json", [](nlohmann::json& j) { j["cars"].erase(3); },
         "catalogue.json: cars[3].id: is \"005\", expected \"004\""},
    };
    for (const Break& b : breaks) {
        auto path = dir / "data" / b.file;
        std::string original;
        {
            std::ifstream in(path);
            std::stringstream ss;
            ss << in.rdbuf();
            original = ss.str();
        }
        nlohmann::json j = nlohmann::json::parse(original);
        b.edit(j);
        // The temporary stream closes at the end of this statement, so the broken file is fully on
        // disk before the game starts.
        std::ofstream(path) << j.dump(2);
        GameRun r = RunGame({"--headless", "--frames", "2", "--data", (dir / "data").string(), "--profile",
                         (dir / "profile").string()},
                        dir);
        EXPECT_EQ(r.code, 1) << b.message;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
        // The file is put back from its original text, so the next break starts from good data and
        // its message cannot come from this one.
        std::ofstream(path) << original;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td

// The game scene's services: built in wake order from the shipped data, and a broken data file
// stops the game with one line naming file and field, and exit code 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "scene/services_scene.h"
#include "services/object_pooler.h"
#include "services/prefab_manager.h"
#include "services/sound_manager.h"
#include "support/headless_world.h"

namespace td {
namespace {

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
    ASSERT_NE(World::Current()->GetService<Catalogue>()->GetGunLevelData("004", World::Current()->GetService<DataManager>()->GetGunLevelById("004")),
              nullptr);
    EXPECT_EQ(World::Current()->GetService<ObjectPooler>()->PooledObjects.size(), 11u);
}

struct GameRun {
    int code;
    std::string err;
};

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
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

TEST(ServicesScene, BrokenDataFileStopsTheGameNamingFileAndField) {
    auto dir = std::filesystem::temp_directory_path() / ("td-baddata-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(TD_DATA_DIR, dir / "data", std::filesystem::copy_options::recursive);

    struct Break {
        std::string file;
        std::function<void(nlohmann::json&)> edit;
        std::string message;
    };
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
        std::ofstream(path) << j.dump(2);
        GameRun r = RunGame({"--headless", "--frames", "2", "--data", (dir / "data").string(), "--profile",
                         (dir / "profile").string()},
                        dir);
        EXPECT_EQ(r.code, 1) << b.message;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
        std::ofstream(path) << original;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td

// The save: survives reopening, survives a kill mid-save, recovers from a damaged file, and is
// never written by two running games at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "platform/file_preference_store.h"
#include "platform/services.h"

namespace td::platform {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() / ("td-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
        SetLogSink([](int level, std::string_view text) { Debug::Write(LogLevel(level), text); });
    }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(FilePreferenceStore, ValuesSurviveReopen) {
    TempFolder dir;
    {
        FilePreferenceStore prefs(dir.path);
        prefs.SetInt("Gold", 1250);
        prefs.SetFloat("Volume", 0.75f);
        prefs.SetString("PlayerName", "Zoë «Turbo»");
        prefs.SetFloat("Whole", 2.f);
        ASSERT_TRUE(prefs.Save());
    }
    FilePreferenceStore again(dir.path);
    EXPECT_EQ(again.GetInt("Gold"), 1250);
    EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 0.75f);
    EXPECT_FLOAT_EQ(again.GetFloat("Whole"), 2.f);
    EXPECT_EQ(again.GetString("PlayerName"), "Zoë «Turbo»");
    EXPECT_FALSE(again.HasKey("Missing"));
    EXPECT_EQ(again.GetInt("Missing", 9), 9);
}

TEST(FilePreferenceStore, KilledMidSaveLeavesOldOrNewNeverGarbage) {
    TempFolder dir;
    {
        FilePreferenceStore prefs(dir.path);
        prefs.SetInt("Gold", 0);
        prefs.SetString("Blob", std::string(200000, 'a'));
        ASSERT_TRUE(prefs.Save());
    }
    for (int round = 0; round < 20; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FilePreferenceStore prefs(dir.path);
            for (int i = 1;; ++i) {
                prefs.SetInt("Gold", i);
                prefs.SetString("Blob", std::string(200000, char('a' + i % 26)));
                prefs.Save();
            }
        }
        ::usleep(2000 + 1500 * round);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        Debug::Capture capture;
        FilePreferenceStore prefs(dir.path);
        EXPECT_FALSE(capture.Contains("unreadable")) << "round " << round;
        ASSERT_TRUE(prefs.HasKey("Gold")) << "round " << round;
        int gold = prefs.GetInt("Gold");
        std::string blob = prefs.GetString("Blob");
        ASSERT_EQ(blob.size(), 200000u);
        EXPECT_EQ(blob, std::string(200000, char('a' + gold % 26))) << "values from one save, round " << round;
    }
}

TEST(FilePreferenceStore, DamagedFileIsMovedAsideWithOneLineAndDefaultsUsed) {
    for (const std::string& damage : std::vector<std::string>{"{\"Gold\": 12", "[1, 2, 3]", std::string("\0\xff\xfe", 3)}) {
        TempFolder dir;
        { std::ofstream(dir.path / "prefs.json", std::ios::binary) << damage; }
        Debug::Capture capture;
        FilePreferenceStore prefs(dir.path);
        EXPECT_EQ(capture.Lines().size(), 1u);
        EXPECT_TRUE(capture.Contains("prefs.json"));
        EXPECT_FALSE(prefs.HasKey("Gold"));
        int asides = 0;
        for (auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++asides;
        EXPECT_EQ(asides, 1);
        prefs.SetInt("Gold", 5);
        EXPECT_TRUE(prefs.Save());
        FilePreferenceStore again(dir.path);
        EXPECT_EQ(again.GetInt("Gold"), 5);
    }
}

TEST(FilePreferenceStore, SecondInstanceReadsButDoesNotWrite) {
    TempFolder dir;
    FilePreferenceStore first(dir.path);
    first.SetInt("Gold", 10);
    ASSERT_TRUE(first.Save());
    Debug::Capture capture;
    FilePreferenceStore second(dir.path);
    EXPECT_TRUE(second.readOnly());
    EXPECT_TRUE(capture.Contains("another Turret Derby"));
    EXPECT_EQ(second.GetInt("Gold"), 10);
    second.SetInt("Gold", 99);
    EXPECT_FALSE(second.Save());
    first.SetInt("Gold", 11);
    EXPECT_TRUE(first.Save());
}

}  // namespace
}  // namespace td::platform

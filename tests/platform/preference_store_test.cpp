// The save: survives reopening, survives a kill mid-save, recovers from a damaged file, and is
// never written by two running games at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "platform/file_preference_store.h"
#include "platform/services.h"

namespace td::platform {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder of its own and removes it when the scope ends. The name is built
// from the process id and the running test's name, not from the instance, so two of these alive at
// once in one test would share a folder. Tests that loop create theirs inside the loop body, which
// removes the old one before the next begins.
struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() / ("td-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process may have died with the same id and left files behind, and a stale
        // save would be loaded as if the test had written it.
        fs::remove_all(path);
        fs::create_directories(path);
        // Debug::Capture sees what the store logs only once log output is routed into
        // Debug::Write. The sink stays set after the folder is gone.
        SetLogSink([](int level, std::string_view text) { Debug::Write(LogLevel(level), text); });
    }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(FilePreferenceStore, ValuesSurviveReopen) {
    TempFolder dir;
    {
        // The inner scope destroys this store before the folder is opened again, so the values
        // read back come from the disk and not from a store that is still alive.
        FilePreferenceStore prefs(dir.path);
        prefs.SetInt("Gold", 1250);
        prefs.SetFloat("Volume", 0.75f);
        prefs.SetString("PlayerName", "Zoë «Turbo»");
        // A float without a fraction can be written as text that looks like an integer, so it must
        // still read back through GetFloat.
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

// Each round a child process saves in an endless loop until it is killed, then the parent opens
// what is left. Gold and Blob are written as a pair in which the letter of the blob is 'a' + Gold
// % 26, so a file mixing two saves is caught as well as one that cannot be read. The first save,
// Gold 0 with a blob of 'a', already keeps this rule.
TEST(FilePreferenceStore, KilledMidSaveLeavesOldOrNewNeverGarbage) {
    TempFolder dir;
    {
        FilePreferenceStore prefs(dir.path);
        prefs.SetInt("Gold", 0);
        prefs.SetString("Blob", std::string(200000, 'a'));
        ASSERT_TRUE(prefs.Save());
    }
    // The delay before the kill grows from 2 ms in round 0 to 30.5 ms in round 19, so the kills
    // land at different points of the child's start and saves.
    for (int round = 0; round < 20; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this block: its loop has no exit, so it cannot fall through into
        // the parent's checks or the rest of the test run.
        if (child == 0) {
            FilePreferenceStore prefs(dir.path);
            for (int i = 1;; ++i) {
                prefs.SetInt("Gold", i);
                // The large blob stretches each save, which makes it likelier that the kill lands
                // inside one. With i = 27 the letter is 'a' + 1, that is 'b'.
                prefs.SetString("Blob", std::string(200000, char('a' + i % 26)));
                prefs.Save();
            }
        }
        ::usleep(2000 + 1500 * round);
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it has ended before the parent opens the folder. A
        // child that was still running would make the parent the second instance.
        int status = 0;
        ::waitpid(child, &status, 0);

        // The store reads its file while it is being constructed, so the capture has to exist
        // first or the lines would be missed.
        Debug::Capture capture;
        FilePreferenceStore prefs(dir.path);
        EXPECT_FALSE(capture.Contains("unreadable")) << "round " << round;
        ASSERT_TRUE(prefs.HasKey("Gold")) << "round " << round;
        int gold = prefs.GetInt("Gold");
        std::string blob = prefs.GetString("Blob");
        ASSERT_EQ(blob.size(), 200000u);
        // If the child died before finishing a save, this is the pair from an earlier round, which
        // fits the rule just as well.
        EXPECT_EQ(blob, std::string(200000, char('a' + gold % 26))) << "values from one save, round " << round;
    }
}

TEST(FilePreferenceStore, DamagedFileIsMovedAsideWithOneLineAndDefaultsUsed) {
    // An object cut off in the middle, well-formed JSON that is not an object, and raw bytes. The
    // last needs its explicit length of 3, since a string built from the literal alone would stop
    // at the leading zero byte and be empty.
    for (const std::string& damage : std::vector<std::string>{"{\"Gold\": 12", "[1, 2, 3]", std::string("\0\xff\xfe", 3)}) {
        TempFolder dir;
        { std::ofstream(dir.path / "prefs.json", std::ios::binary) << damage; }
        Debug::Capture capture;
        FilePreferenceStore prefs(dir.path);
        EXPECT_EQ(capture.Lines().size(), 1u);
        EXPECT_TRUE(capture.Contains("prefs.json"));
        EXPECT_FALSE(prefs.HasKey("Gold"));
        // Counts the names that begin with the prefix; rfind with position 0 can match only at the
        // start. The rest of the name is left open.
        int asides = 0;
        for (auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++asides;
        EXPECT_EQ(asides, 1);
        // Moving the damaged file away must not leave the store read-only: a new save goes through
        // and another store can read it.
        prefs.SetInt("Gold", 5);
        EXPECT_TRUE(prefs.Save());
        FilePreferenceStore again(dir.path);
        EXPECT_EQ(again.GetInt("Gold"), 5);
    }
}

// Both stores stay alive on one folder. The one opened first keeps the right to save, even after
// the second has tried and been turned down.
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


// One damaged key in a file of good ones: that key is dropped with one line naming it, every
// other key is kept, and nothing is moved aside.
TEST(FilePreferenceStore, ADamagedKeyLosesOnlyItself) {
    struct Case {
        const char* name;
        std::string value;  // the JSON text stored under "Bad"
        const char* logged; // fragment of the one line
    };
    // The numbers sit just outside their ranges: one past either end of int, 1e39 beyond float but
    // within double, and 1e400 beyond double too. The invalid UTF-8 literal is split in two
    // because c and d are hex digits and would otherwise join the \xff escape. The object holds a
    // closing brace inside a string, so skipping it by counting braces alone would end too early.
    const Case cases[] = {
        {"overflowing number", "1e400", "too large"},
        {"whole number past int", "2147483648", "too large"},
        {"negative past int", "-2147483649", "too large"},
        {"float past float", "1e39", "too large"},
        {"invalid UTF-8 byte", "\"ab\xff" "cd\"", "not valid UTF-8"},
        {"lone surrogate", "\"\\ud800\"", "not valid UTF-8"},
        {"array", "[1, 2]", "not a number or text"},
        {"object", "{\"a\": [1, \"}\"]}", "not a number or text"},
        {"true", "true", "not a number or text"},
        {"null", "null", "not a number or text"},
        {"bare word", "gold", "not a readable value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        {
            std::ofstream(dir.path / "prefs.json", std::ios::binary)
                << "{\n  \"Gold\": 1250,\n  \"Bad\": " << c.value << ",\n  \"PlayerName\": \"Zo\\u00eb\",\n  \"Volume\": 0.5\n}\n";
        }
        Debug::Capture capture;
        FilePreferenceStore prefs(dir.path);
        EXPECT_FALSE(prefs.HasKey("Bad"));
        EXPECT_EQ(prefs.GetInt("Gold"), 1250);
        EXPECT_EQ(prefs.GetString("PlayerName"), "Zoë");
        EXPECT_FLOAT_EQ(prefs.GetFloat("Volume"), 0.5f);
        // This has to stop the test on failure, because a message below reads the first captured
        // line.
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_TRUE(capture.Contains("\"Bad\""));
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Lines()[0].text;
        EXPECT_TRUE(fs::exists(dir.path / "prefs.json"));
        EXPECT_FALSE(prefs.readOnly());
    }
}

// Two saves leave Gold 200 in the main file and 100 in the .bak beside it. Once the main file is
// cut short, opening must give 100 with a single log line, and the store must still be able to
// save.
TEST(FilePreferenceStore, ANonJsonFileGivesWayToTheLastGoodCopy) {
    TempFolder dir;
    {
        FilePreferenceStore prefs(dir.path);
        prefs.SetInt("Gold", 100);
        ASSERT_TRUE(prefs.Save());
        prefs.SetInt("Gold", 200);
        ASSERT_TRUE(prefs.Save());
    }
    // The save before the last one stands beside it.
    {
        std::string problem;
        std::map<std::string, MemoryPreferenceStore::Value> read;
        std::ifstream in(dir.path / "prefs.json.bak");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(FilePreferenceStore::ReadObject(text, read, problem)) << problem;
        EXPECT_EQ(std::get<int>(read["Gold"]), 100);
    }
    { std::ofstream(dir.path / "prefs.json", std::ios::binary) << "{\"Gold\": 2"; }
    Debug::Capture capture;
    FilePreferenceStore prefs(dir.path);
    EXPECT_EQ(prefs.GetInt("Gold"), 100);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("last good copy"));
    EXPECT_FALSE(prefs.readOnly());
}

// A save that cannot be read is left exactly as it is and nothing is written over it; the
// reason is one sentence for the screen. (Permissions cannot be shown as root, so a folder and
// a pipe stand in the file's place; a pipe must not hang the start.)
TEST(FilePreferenceStore, AnUnreadableFileIsLeftAloneAndNothingIsSaved) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    // Neither of these is a regular file. Opening a pipe for reading normally blocks until a
    // writer appears, and none ever does here.
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        c.make(dir.path / "prefs.json");
        Debug::Capture capture;
        FilePreferenceStore prefs(dir.path);
        EXPECT_TRUE(prefs.readOnly());
        EXPECT_EQ(prefs.block(), FilePreferenceStore::Block::Unreadable);
        EXPECT_NE(prefs.SavingProblem().find("cannot be read"), std::string::npos) << prefs.SavingProblem();
        EXPECT_TRUE(capture.Contains("left alone"));
        prefs.SetInt("Gold", 5);
        EXPECT_FALSE(prefs.Save());
        // A save that had replaced the folder or pipe would have left a regular file under this
        // name.
        EXPECT_FALSE(fs::is_regular_file(dir.path / "prefs.json"));
        // Unlike a file with damaged contents, one that cannot be read must not be moved aside
        // either.
        int asides = 0;
        for (auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().find("corrupt") != std::string::npos) ++asides;
        EXPECT_EQ(asides, 0);
    }
}

TEST(FilePreferenceStore, EachReasonForNotSavingIsNamed) {
    TempFolder dir;
    FilePreferenceStore first(dir.path);
    EXPECT_EQ(first.SavingProblem(), "");
    FilePreferenceStore second(dir.path);
    EXPECT_EQ(second.SavingProblem(),
              "Another Turret Derby is using this profile; progress in this window will not be saved");

    // A folder that cannot be made: its parent is a file.
    { std::ofstream(dir.path / "plain") << "x"; }
    // Created only after the second store was opened, so the line about another running game is
    // not in this capture and the last check is about the uncreatable folder alone.
    Debug::Capture capture;
    FilePreferenceStore nowhere(dir.path / "plain" / "profile");
    EXPECT_EQ(nowhere.block(), FilePreferenceStore::Block::CannotCreate);
    EXPECT_NE(nowhere.SavingProblem().find("cannot be created"), std::string::npos);
    EXPECT_TRUE(capture.Contains("cannot be created"));
    EXPECT_FALSE(capture.Contains("another Turret Derby"));
}

}  // namespace
}  // namespace td::platform

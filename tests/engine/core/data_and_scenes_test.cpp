// Data files name the file and field of every problem; scenes load on a worker and wait for leave
// to activate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>

#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Checks how data documents report their problems and how a scene load passes between a worker
// thread and the main thread. ErrorOf runs a read and hands back the DataError text, or an empty
// string when nothing was thrown, and the data tests search that text for the file and field path.
// Other exception types pass through it. The scene tests register callbacks under a name, start
// LoadSceneAsync and step frames until the operation reports progress, completion or failure.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

TEST(DataFiles, ErrorsNameFileAndField) {
    DataNode doc = DataNode::Parse(R"({"cars": [{"wheelRadius": 0.4}, {}, {}, {"wheelRadius": "big"}],
                                       "name": "x"})",
                                   "data/cars.json");
    EXPECT_FLOAT_EQ(doc["cars"][0]["wheelRadius"].Float(), 0.4f);
    // The argument is what an absent field reads as. The same read without it is an error, as the
    // table below expects.
    EXPECT_FLOAT_EQ(doc["cars"][1]["wheelRadius"].Float(0.3f), 0.3f);
    // Reads are stored as lambdas so that each one throws inside ErrorOf and not while the table
    // is built.
    struct Case {
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {[&] { doc["cars"][3]["wheelRadius"].Float(); }, "data/cars.json: cars[3].wheelRadius: expected a number"},
        {[&] { doc["cars"][1]["wheelRadius"].Float(); }, "data/cars.json: cars[1].wheelRadius: missing"},
        {[&] { doc["name"].Int(); }, "data/cars.json: name: expected"},
        {[&] { doc["cars"][9].String(); }, "data/cars.json: cars[9]"},
    };
    // A read that throws nothing gives an empty text, which holds none of these messages, so it
    // fails here too.
    for (const Case& c : cases) EXPECT_NE(ErrorOf(c.read).find(c.message), std::string::npos) << ErrorOf(c.read);
}

TEST(DataFiles, SyntaxErrorAndMissingFileNameTheFile) {
    EXPECT_NE(ErrorOf([] { DataNode::Parse("{\"a\": [1, 2,}", "data/pools.json"); }).find("data/pools.json"),
              std::string::npos);
    auto dir = std::filesystem::temp_directory_path() / "td-data-test";
    std::filesystem::create_directories(dir);
    // Load looks under this root, and the directory has no such file.
    DataFiles::SetRoot(dir);
    std::string e = ErrorOf([] { DataFiles::Load("nothing.json"); });
    EXPECT_NE(e.find("nothing.json"), std::string::npos) << e;
    std::filesystem::remove_all(dir);
}

// The shape limits count what the parsed tree will hold: a document right at them reads, one
// value or one level more is refused with its line before anything is built.
TEST(DataFiles, ValuesAndNestingAreBoundedBeforeParsing) {
    // The array itself counts as a value, so the loop starts at 1: list(4, "0") gives [0,0,0],
    // three items and their array. That is why Size() is one less than the limit below.
    auto list = [](size_t values, const std::string& item) {
        std::string t = "[";
        for (size_t i = 1; i < values; ++i) t += (i > 1 ? "," : "") + item;
        return t + "]";
    };
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    EXPECT_EQ(DataNode::Parse(list(DataNode::kMaxValues, "0"), "data/a.json").Size(), DataNode::kMaxValues - 1);
    // An empty object counts as one value, just like a number.
    EXPECT_EQ(DataNode::Parse(list(DataNode::kMaxValues, "{}"), "data/a.json").Size(), DataNode::kMaxValues - 1);
    EXPECT_EQ(DataNode::Parse(" { \"a\" : [ ] , \"b\" : { } } ", "data/a.json").Keys().size(), 2u);
    EXPECT_TRUE(DataNode::Parse(nested(DataNode::kMaxDepth), "data/a.json").IsArray());
    // One over: kMaxValues items plus the array around them.
    EXPECT_NE(ErrorOf([&] { DataNode::Parse(list(DataNode::kMaxValues + 1, "0"), "data/a.json"); })
                  .find("data/a.json: line 1: more than 262144 values"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { DataNode::Parse("{\n\"a\":\n" + nested(DataNode::kMaxDepth) + "}", "data/a.json"); })
                  .find("data/a.json: line 3: nested more than 64 deep"),
              std::string::npos);
    // Brackets and commas inside text are text.
    EXPECT_EQ(DataNode::Parse(list(DataNode::kMaxValues, "\"[,{\\\"\""), "data/a.json").Size(), DataNode::kMaxValues - 1);
}

// The worker stops halfway until the test lets it go, so each stage can be looked at in turn. Its
// own 0.5 is expected to show as about 0.45, since preparing fills only the first 0.9.
TEST(SceneLoading, AsyncPreparesOnWorkerHoldsAtNinetyPercentAndActivatesOnMainThread) {
    HeadlessWorld hw;
    std::atomic<bool> release{false};
    struct Release {  // never leave the worker waiting when an assertion bails out
        std::atomic<bool>& r;
        ~Release() { r = true; }
    } releaseOnExit{release};
    // The worker runs on its own clock: wait in real time, stepping frames meanwhile.
    auto stepUntil = [&](const std::function<bool()>& pred) {
        // The condition is checked before each step and once more after the 20 s limit, so a late
        // success still counts.
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < end;) {
            if (pred()) return true;
            hw.StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    };
    // Written by the two callbacks and read only once the operation is done.
    std::thread::id prepareThread, buildThread;
    SceneManager::Register("game", {[&](const std::function<void(float)>& progress) -> std::shared_ptr<void> {
                                        prepareThread = std::this_thread::get_id();
                                        progress(0.5f);
                                        while (!release) std::this_thread::yield();
                                        progress(1.f);
                                        // The build callback casts this back to int, so the 7
                                        // turns up in the name "built-7".
                                        return std::make_shared<int>(7);
                                    },
                                    [&](World& w, std::shared_ptr<void> prepared) {
                                        buildThread = std::this_thread::get_id();
                                        w.CreateGameObject("built-" + std::to_string(*static_cast<int*>(prepared.get())));
                                    }});
    auto op = SceneManager::LoadSceneAsync("game");
    ASSERT_TRUE(op);
    // Set while the worker is still held at its halfway wait, so activation cannot come first.
    op->allowSceneActivation = false;
    ASSERT_TRUE(stepUntil([&] { return op->progress() >= 0.45f; }));
    EXPECT_LT(op->progress(), 0.9f);
    release = true;
    ASSERT_TRUE(stepUntil([&] { return op->progress() >= 0.9f; }));
    // Extra frames give a load that ignored the hold time to show itself.
    hw.StepFrames(30);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "holds at 0.9 while activation is held back";
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(hw.world().Find("built-7"), nullptr);
    op->allowSceneActivation = true;
    // The worker may still be returning from its last progress report (slow under sanitizers).
    ASSERT_TRUE(stepUntil([&] { return op->isDone(); }));
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_NE(hw.world().Find("built-7"), nullptr);
    EXPECT_NE(prepareThread, std::this_thread::get_id());
    EXPECT_EQ(buildThread, std::this_thread::get_id());
}

TEST(SceneLoading, FailedPrepareIsReportedNotActivated) {
    HeadlessWorld hw;
    // There is no build callback: a prepare that throws must not get as far as calling one.
    SceneManager::Register("bad", {[](const std::function<void(float)>&) -> std::shared_ptr<void> {
                                       throw DataError("data/arenas/snow.json: spawnPoints: expected an array");
                                   },
                                   nullptr});
    auto op = SceneManager::LoadSceneAsync("bad");
    // At least 1 ms a round, so the worker has 20 s or more to fail.
    for (int i = 0; i < 20000 && !op->failed(); ++i) {
        hw.StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->failed());
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(op->error().find("snow.json: spawnPoints"), std::string::npos);
    // An unknown name still returns an operation, already failed before any frame is stepped.
    EXPECT_TRUE(SceneManager::LoadSceneAsync("no-such-scene")->failed());
}

}  // namespace
}  // namespace td

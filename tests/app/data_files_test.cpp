// Damaged data files stop the start with one line naming file, field and problem, and exit 1:
// a copy of data/ with one change, run as a player would run it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

namespace td {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test copies the real data folder to a temporary directory, spoils one file there, starts
// the game binary on the copy for one headless frame, and judges it by exit code and stderr. The
// mutant table drives the parameterized test, which either edits the parsed JSON or writes raw
// text; the second test puts a different kind of file in place of pools.json. Both go through
// RunWithData, which returns stderr and hands back the exit code by reference. The damage has to
// be on disk before that call, and the copy is deleted once the checks are done.
struct Mutant {
    const char* name;
    const char* file;
    std::function<void(json&)> change;  // applied to the parsed file; null: `raw` replaces it
    const char* named;                  // the field the one line must name
    // Defaults to empty so that entries with a `change` can leave it out.
    std::string raw = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the mutant's name instead of
// dumping the struct's bytes.
void PrintTo(const Mutant& m, std::ostream* os) { *os << m.name; }

// Forks, execs the game with its output redirected, waits for it, then reads the captured stderr.
// Both err.txt and the profile lie inside the data copy, so they disappear when the caller deletes
// it.
std::string RunWithData(const fs::path& data, int& code) {
    const fs::path err = data / "err.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        // Sending the streams to files rather than pipes means the child cannot block on a full
        // pipe while the parent sits in waitpid.
        std::freopen("/dev/null", "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        // These strings own the characters argv points to, so they must stay alive until execv.
        std::string dataArg = data.string(), profile = (data / "profile").string();
        std::vector<const char*> argv{TD_GAME_EXE, "--data", dataArg.c_str(), "--profile", profile.c_str(),
                                      "--headless", "--frames", "1", nullptr};
        ::execv(TD_GAME_EXE, const_cast<char**>(argv.data()));
        // Reached only when execv fails. _exit ends the forked copy of the test runner without
        // running its exit handlers, and 127 matches neither of the codes the tests expect, 0 and
        // 1.
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A game killed by a signal gives -1, so a crash cannot pass for a refusal with exit 1.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after waitpid, when the child has finished writing.
    std::ifstream in(err);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DataFileMutants : public ::testing::TestWithParam<Mutant> {};

TEST_P(DataFileMutants, StopTheStartNamingTheField) {
    const Mutant& m = GetParam();
    // Process id plus mutant name keeps test processes running side by side out of each other's
    // directories.
    const fs::path dir = fs::temp_directory_path() / ("td-data-" + std::to_string(::getpid()) + "-" + m.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The copy must itself be called "data", because the error line is expected to contain "data/"
    // followed by the file's name.
    fs::copy(TD_DATA_DIR, dir / "data", fs::copy_options::recursive);
    const fs::path file = dir / "data" / m.file;
    // Raw text goes to disk as it stands. It can hold what a parsed document could not, such as
    // 1e999, which overflows a double.
    std::string text = m.raw;
    if (m.change) {
        std::ifstream in(file);
        json doc = json::parse(in);
        m.change(doc);
        text = doc.dump(2);
    }
    { std::ofstream(file, std::ios::trunc) << text; }

    int code = 0;
    const std::string err = RunWithData(dir / "data", code);
    EXPECT_EQ(code, 1) << err;
    std::vector<std::string> errors;
    // Splits stderr into lines. A last line without a newline still counts: for "a\nb", `at` goes
    // 0, 2, then 4, which ends the loop.
    for (size_t at = 0, next; at < err.size(); at = next + 1) {
        next = err.find('\n', at);
        if (next == std::string::npos) next = err.size();
        std::string line = err.substr(at, next - at);
        // rfind with position 0 is a starts-with test; lines with neither prefix are ignored.
        if (line.rfind("turret-derby:", 0) == 0 || line.rfind("error:", 0) == 0) errors.push_back(line);
    }
    // ASSERT rather than EXPECT, because errors[0] is read next. A failure here returns early and
    // leaves the directory on disk.
    ASSERT_EQ(errors.size(), 1u) << err;
    EXPECT_NE(errors[0].find(std::string("data/") + m.file + ": "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(m.named), std::string::npos) << errors[0];
    fs::remove_all(dir);
}

// Returns a reference into the array, so callers that replace or repeatedly grow that array copy
// the element first.
json& First(json& list) { return list.front(); }

// Builds raw text past the parser's limits: 300000 times "0," plus a final 0 is 300001 values
// against 262144, and 100 brackets go past a depth of 64.
std::string Repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// Several expectations depend on the shipped data. An appended duplicate reported as pools[11] or
// guns[4] means 11 pools and 4 guns, so changing those counts means changing the indices here.
// Mutant names become test name suffixes, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Data, DataFileMutants,
    ::testing::Values(
        Mutant{"no_pools", "pools.json", [](json& d) { d["pools"] = json::array(); }, "pools"},
        Mutant{"pool_twice", "pools.json", [](json& d) { d["pools"].push_back(First(d["pools"])); }, "pools[11].name"},
        Mutant{"pool_500_copies", "pools.json",
               [](json& d) {
                   // Copied before the next line throws away the array it comes from.
                   json one = First(d["pools"]);
                   d["pools"] = json::array();
                   // All 500 share one name, yet a single error line is expected, at index 1, the
                   // first repeat.
                   for (int i = 0; i < 500; ++i) d["pools"].push_back(one);
               },
               "pools[1].name"},
        Mutant{"pool_unknown", "pools.json", [](json& d) { d["pools"][4]["name"] = "NoSuchThing"; }, "pools[4].name"},
        Mutant{"bullet_without_pool", "pools.json", [](json& d) { d["pools"].erase(0); },
               "pools: has no pool named \"Bullet001\", which data/guns.json guns[0].bullet.template uses"},
        Mutant{"pool_huge", "pools.json", [](json& d) { d["pools"][0]["spawnNum"] = 100000; }, "pools[0].spawnNum"},
        Mutant{"car_template_twice", "catalogue.json",
               [](json& d) { d["cars"][4]["template"] = d["cars"][0]["template"]; }, "cars[4].template"},
        Mutant{"gun_template_unknown", "catalogue.json", [](json& d) { d["guns"][2]["template"] = "NoSuchThing"; },
               "guns[2].template"},
        Mutant{"gun_twice", "guns.json", [](json& d) { d["guns"].push_back(First(d["guns"])); }, "guns[4].id"},
        Mutant{"health_past_float", "game_config.json",
               [](json& d) { d["cars"][4]["carLevelData"][10]["level_health"] = 1e39; }, "level_health"},
        Mutant{"part_past_float", "cars.json", [](json& d) { d["cars"][4]["parts"][0]["at"][0] = 1e39; },
               "cars[4].parts[0].at[0]"},
        Mutant{"slope_huge", "arenas/grass.json", [](json& d) { d["nav"]["slope"] = 1e30; }, "nav.slope"},
        Mutant{"clock_servers_empty", "settings.json", [](json& d) { d["trustedClock"]["servers"] = json::array(); },
               "trustedClock.servers"},
        Mutant{"clock_not_object", "settings.json", [](json& d) { d["trustedClock"] = 7; }, "trustedClock"},
        Mutant{"number_overflows", "game_config.json", nullptr, "number too large",
               "{\n  \"cars\": [\n    {\"x\": 1e999}\n  ]\n}\n"},
        Mutant{"obstacles_too_many", "arenas/grass.json",
               [](json& d) {
                   json one = First(d["obstacles"]);
                   // The expected 1134 is the 34 shipped obstacles plus these 1100.
                   for (int i = 0; i < 1100; ++i) d["obstacles"].push_back(one);
               },
               "obstacles: has 1134 entries, more than the 1024"},
        Mutant{"waypoints_too_many", "arenas/snow.json",
               [](json& d) {
                   json one = First(d["waypoints"]);
                   // Likewise 40 shipped waypoints plus 1100 make 1140.
                   for (int i = 0; i < 1100; ++i) d["waypoints"].push_back(one);
               },
               "waypoints: has 1140 entries"},
        Mutant{"nav_cells_too_fine", "arenas/desert.json", [](json& d) { d["nav"]["cellSize"] = 0.01; },
               "nav.cellSize: navigation cells of 0.01 m"},
        Mutant{"arena_too_large", "arenas/grass.json", [](json& d) { d["size"] = json::array({5000, 5000}); },
               "size: an arena is at most 1000.0 m a side"},
        Mutant{"too_many_values", "cars.json", nullptr, "more than 262144 values",
               "[" + Repeated("0,", 300000) + "0]"},
        Mutant{"nested_too_deep", "sounds.json", nullptr, "nested more than 64 deep",
               Repeated("[", 100) + Repeated("]", 100)}),
    [](const ::testing::TestParamInfo<Mutant>& info) { return std::string(info.param.name); });

// A data file of the wrong kind or size is refused before it is read, with one line naming the
// file and what is wrong: nothing waits on a pipe or reads a device or a huge file into memory.
// A byte-order mark and a link to a regular file are fine.
TEST(DataFileKinds, OnlyRegularFilesWithinTheLimitAreRead) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture; each gets the path of the
        // copied pools.json.
        void (*lay)(const fs::path& file);
        int code;
        const char* named;  // in the one line, when refused
    };
    // The pipe, device and folder cases remove the copied file first, since none of the three can
    // be created over an existing path.
    const Case cases[] = {
        {"pipe", [](const fs::path& f) { fs::remove(f); ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, 1,
         "data/pools.json: cannot be read: a pipe, not a regular file"},
        {"device", [](const fs::path& f) { fs::remove(f); fs::create_symlink("/dev/zero", f); }, 1,
         "data/pools.json: cannot be read: a device, not a regular file"},
        {"folder", [](const fs::path& f) { fs::remove(f); fs::create_directory(f); }, 1,
         "data/pools.json: cannot be read: a folder, not a regular file"},
        {"oversized", [](const fs::path& f) {
             std::ofstream out(f, std::ios::app);
             // 4194305 spaces exceed 4 MiB whatever the file held before. Trailing spaces keep the
             // JSON valid, so size is the only ground for refusal.
             out << std::string((4u << 20) + 1, ' ');
         }, 1, "bytes, larger than the 4 MiB allowed"},
        {"byte-order mark", [](const fs::path& f) {
             std::ifstream in(f, std::ios::binary);
             // The whole text is in memory before the next line truncates the same file.
             std::string text((std::istreambuf_iterator<char>(in)), {});
             std::ofstream(f, std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" << text;
         }, 0, ""},
        {"link to a regular file", [](const fs::path& f) {
             // The content stays in the data folder under another name, so the game gets its pools
             // only by following the link.
             fs::rename(f, f.parent_path() / "real-pools.json");
             fs::create_symlink(f.parent_path() / "real-pools.json", f);
         }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run one after another and share this directory, which is cleared before each.
        const fs::path dir = fs::temp_directory_path() / ("td-data-kind-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(TD_DATA_DIR, dir / "data", fs::copy_options::recursive);
        c.lay(dir / "data" / "pools.json");
        int code = 0;
        const std::string err = RunWithData(dir / "data", code);
        EXPECT_EQ(code, c.code) << err;
        // Accepted cases are judged by exit code alone; their stderr appears only in a failure
        // message.
        if (c.code != 0) {
            std::vector<std::string> errors;
            for (size_t at = 0, next; at < err.size(); at = next + 1) {
                next = err.find('\n', at);
                if (next == std::string::npos) next = err.size();
                std::string line = err.substr(at, next - at);
                if (line.rfind("turret-derby:", 0) == 0 || line.rfind("error:", 0) == 0) errors.push_back(line);
            }
            ASSERT_EQ(errors.size(), 1u) << err;
            // Checked apart from c.named because the oversized case's text does not include the
            // file name.
            EXPECT_NE(errors[0].find("data/pools.json: "), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
        }
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace td

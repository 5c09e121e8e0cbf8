// Which folder of src/ may include which is written in each folder's README, on its line
// "May include: ...". This reads those lines and every `#include "folder/..."` under src/, and
// fails on an include the rules do not allow, on a folder without a rule, and on any circle
// between folders (in the rules as in the includes). The engine's own folders (engine/core,
// engine/render, ...) have rules of their own, naming engine folders by their full path
// (`engine/core/`); the build enforces the top-level rules too (the last test shows a forbidden
// include failing to compile), this test also the engine's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace td {
namespace {

namespace fs = std::filesystem;

using Graph = std::map<std::string, std::set<std::string>>;

fs::path SourceRoot() { return fs::path(TD_SOURCE_DIR) / "src"; }

// Every folder of src/ and every folder of src/engine/ ("engine/core"), each with a rule.
std::vector<std::string> Folders() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(SourceRoot()))
        if (entry.is_directory()) out.push_back(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(SourceRoot() / "engine"))
        if (entry.is_directory()) out.push_back("engine/" + entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool IsEngineFolder(const std::string& folder) { return folder.rfind("engine/", 0) == 0; }

// The folders named on the README's "May include:" line; nullopt-like flag when there is none.
bool ReadRule(const std::string& folder, std::set<std::string>& allowed) {
    std::ifstream in(SourceRoot() / folder / "README.md");
    std::string line;
    const std::regex name(R"(`([a-z_]+(/[a-z_]+)?)/`)");
    while (std::getline(in, line)) {
        if (line.rfind("May include:", 0) != 0) continue;
        for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it)
            allowed.insert((*it)[1].str());
        return true;
    }
    return false;
}

struct Include {
    std::string file;
    int line = 0;
    std::string target;  // the folder named first in the include path ("engine/core" for the engine's)
    std::string path;
};

// The includes of the files in `folder` and below. An include of the engine names its folder
// ("engine/render") when the including folder is one of the engine's, and "engine" otherwise.
std::vector<Include> IncludesOf(const std::string& folder) {
    std::vector<Include> out;
    const std::regex include(R"(^\s*#\s*include\s*"(([a-z_]+)/(([a-z_]+)/)?[^"]+)\")");
    for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            std::smatch m;
            if (!std::regex_search(text, m, include)) continue;
            std::string target = m[2].str();
            if (target == "engine" && IsEngineFolder(folder) && m[4].matched) target += "/" + m[4].str();
            out.push_back({fs::relative(entry.path(), SourceRoot()).string(), n, target, m[1].str()});
        }
    }
    return out;
}

// One circle of `g` as "a -> b -> a", or empty when there is none.
std::string FindCircle(const Graph& g) {
    std::map<std::string, int> mark;  // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::string circle;
    std::function<bool(const std::string&)> visit = [&](const std::string& at) {
        mark[at] = 1;
        path.push_back(at);
        auto it = g.find(at);
        if (it != g.end())
            for (const std::string& next : it->second) {
                if (mark[next] == 1) {
                    auto from = std::find(path.begin(), path.end(), next);
                    for (; from != path.end(); ++from) circle += *from + " -> ";
                    circle += next;
                    return true;
                }
                if (mark[next] == 0 && visit(next)) return true;
            }
        path.pop_back();
        mark[at] = 2;
        return false;
    };
    for (const auto& [folder, _] : g)
        if (mark[folder] == 0 && visit(folder)) return circle;
    return {};
}

std::string Join(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "no other folder" : out;
}

TEST(IncludeRules, EveryFolderIncludesOnlyWhatItsReadmeAllowsAndNoFoldersFormACircle) {
    const std::vector<std::string> folders = Folders();
    ASSERT_FALSE(folders.empty()) << SourceRoot();
    const std::set<std::string> known(folders.begin(), folders.end());
    Graph rules, actual;
    for (const std::string& folder : folders) {
        std::set<std::string> allowed;
        if (!ReadRule(folder, allowed)) {
            ADD_FAILURE() << "src/" << folder << "/README.md has no \"May include:\" line";
            continue;
        }
        for (const std::string& a : allowed)
            EXPECT_TRUE(known.count(a)) << "src/" << folder << "/README.md allows unknown folder " << a;
        rules[folder] = allowed;
        for (const Include& inc : IncludesOf(folder)) {
            if (inc.target == folder || !known.count(inc.target)) continue;
            actual[folder].insert(inc.target);
            EXPECT_TRUE(allowed.count(inc.target))
                << "src/" << inc.file << ":" << inc.line << " includes " << inc.path << ", but src/" << folder
                << "/README.md allows only " << Join(allowed);
        }
    }
    EXPECT_EQ(FindCircle(rules), "") << "the rules allow a circle";
    EXPECT_EQ(FindCircle(actual), "") << "the includes form a circle";
}

TEST(IncludeRules, CircleFinderNamesTheCircle) {
    struct Case {
        Graph g;
        std::string circle;
    };
    const Case cases[] = {
        {{{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}, ""},
        {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, "a -> b -> c -> a"},
        {{{"a", {"b", "c"}}, {"b", {}}, {"c", {"c"}}}, "c -> c"},
        {{{"a", {"b"}}, {"b", {}}, {"x", {"y"}}, {"y", {"x"}}}, "x -> y -> x"},
    };
    for (const Case& c : cases) EXPECT_EQ(FindCircle(c.g), c.circle);
}

// The build holds every folder to its rule as well: a folder compiles against an include path that
// holds only itself and the folders its README allows, so a forbidden include is not found.
TEST(IncludeRules, AFolderCompilesSeeingOnlyTheFoldersItsRuleAllows) {
    struct Case {
        const char* folder;
        const char* header;
        bool found;
    };
    const Case cases[] = {
        {"state", "ui/menu_panel.h", false},       {"engine", "progress/data_manager.h", false},
        {"platform", "engine/core/engine.h", false}, {"progress", "match/game_manager.h", false},
        {"ui", "progress/data_manager.h", true},    {"state", "state/match_state.h", true},
    };
    const fs::path dir = fs::temp_directory_path() / ("td_include_probe_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        const fs::path source = dir / "probe.cpp", log = dir / "probe.log";
        std::ofstream(source) << "#include \"" << c.header << "\"\n";
        const std::string command = std::string("'") + TD_CXX_COMPILER + "' -std=c++20 -fsyntax-only -I'" +
                                    (fs::path(TD_LAYER_INCLUDE_ROOT) / c.folder).string() + "' '" + source.string() +
                                    "' > '" + log.string() + "' 2>&1";
        ASSERT_NE(std::system(command.c_str()), -1) << command;
        std::ifstream in(log);
        bool missing = false;
        for (std::string line; std::getline(in, line);)
            missing = missing || line.find(std::string(c.header) + ": No such file") != std::string::npos ||
                      line.find("'" + std::string(c.header) + "' file not found") != std::string::npos;
        EXPECT_EQ(!missing, c.found) << "src/" << c.folder << " including " << c.header;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace td

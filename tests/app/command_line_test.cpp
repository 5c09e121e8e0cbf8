// The command line as a player types it: the binary itself is run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/command_line.h"

namespace td {
namespace {

// What one run leaves behind. The code is the exit status, -1 when a signal ended the run, or 127
// when the binary could not be started.
struct GameRun {
    int code;
    std::string out, err;
    bool touchedProfile;  // anything appeared in the default profile folder
};

// Runs the game with the given arguments (no shell involved) and collects its output.
GameRun RunGame(std::vector<std::string> args) {
    // Named after the test's process id, so test processes running side by side do not share it.
    // Each run removes it at the end, so touchedProfile speaks of that run alone.
    auto dir = std::filesystem::temp_directory_path() / ("td-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string outFile = (dir / "out").string(), errFile = (dir / "err").string();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Output goes to files, not pipes: the parent reads nothing until the child has ended, and
        // a full pipe would block the child.
        std::freopen(outFile.c_str(), "w", stdout);
        std::freopen(errFile.c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(TD_GAME_EXE)};
        for (auto& a : args) argv.push_back(a.data());
        // execv needs the closing null pointer. The data folder is then redirected in the child
        // only, which puts the default profile inside dir, where the check below looks for it.
        argv.push_back(nullptr);
        ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
        ::execv(TD_GAME_EXE, argv.data());
        // Reached only when execv fails. Unlike exit, _exit runs no exit handlers and flushes no
        // buffers copied from the test process.
        _exit(127);
    }
    // A run that never ends (a game window nobody sees) fails the test instead of hanging it.
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running, so this polls every 100
    // ms.
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        // 600 polls of 100 ms are about a minute. The blocking wait after the kill reaps the child
        // and records the signal, so the code comes out as -1.
        if (waited == 600) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(100'000);
    }
    // A file that cannot be opened reads as empty text.
    auto slurp = [](const std::string& f) {
        std::string s;
        if (FILE* fp = std::fopen(f.c_str(), "r")) {
            std::array<char, 4096> buf;
            size_t n;
            while ((n = std::fread(buf.data(), 1, buf.size(), fp)) > 0) s.append(buf.data(), n);
            std::fclose(fp);
        }
        return s;
    };
    // Braced initialisers run left to right, and all of them must finish before the folder is
    // removed below.
    GameRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outFile), slurp(errFile),
              std::filesystem::exists(dir / "turret-derby")};
    std::filesystem::remove_all(dir);
    return r;
}

// Calls the parser directly, without starting the game. Values are taken both from the next
// argument and after an equals sign.
TEST(CommandLine, ParsesValuesAndRefusesWhatItDoesNotKnow) {
    auto ok = CommandLine::Parse({"--headless", "--matches", "3", "--seed=42", "--size", "800x600", "--report", "r.json"});
    // Stops the test here on a failed parse, before the seed is dereferenced.
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.matches, 3);
    EXPECT_EQ(*ok.options.seed, 42u);
    EXPECT_EQ(ok.options.width, 800);
    EXPECT_EQ(ok.options.report, "r.json");

    // Each entry breaks one rule: an unknown option, a value that is malformed, missing or out of
    // range, a value given to a plain switch, or another option standing where a value belongs.
    // The error has to name the option concerned.
    struct Case {
        std::vector<std::string> args;
        std::string named;
    } bad[] = {
        {{"--fly"}, "--fly"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames"}, "--frames"},
        {{"--size", "big"}, "--size"},
        {{"--seed", "-4"}, "--seed"},
        {{"--matches", "0"}, "--matches"},
        {{"--headless=yes"}, "--headless"},
        {{"--profile", "--headless"}, "--profile"},
    };
    for (const Case& c : bad) {
        auto r = CommandLine::Parse(c.args);
        EXPECT_FALSE(r.ok()) << c.named;
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
    }
}

// 0 means the run succeeded, 2 that an argument or the data folder was refused.
TEST(CommandLine, BinaryExitCodes) {
    GameRun help = RunGame({"--help"});
    EXPECT_EQ(help.code, 0);
    // Help that was asked for goes to stdout, while refusals go to stderr.
    EXPECT_NE(help.out.find("--headless"), std::string::npos);

    GameRun unknown = RunGame({"--bogus"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("--bogus"), std::string::npos);
    // Exactly one newline: the refusal is a single line with no usage text after it.
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1);

    // A plain headless run prints nothing on stdout.
    GameRun frames = RunGame({"--headless", "--frames", "600"});
    EXPECT_EQ(frames.code, 0) << frames.err;
    EXPECT_TRUE(frames.out.empty());

    GameRun noData = RunGame({"--headless", "--frames", "1", "--data", "/nonexistent/td-data"});
    EXPECT_EQ(noData.code, 2);
    EXPECT_NE(noData.err.find("/nonexistent/td-data"), std::string::npos);
}


// Headless runs and screenshots without --profile are throwaway: the default profile folder is
// never created, read or written, and the journal neither.
TEST(CommandLine, ThrowawayRunsLeaveTheDefaultProfileAlone) {
    // One run of each throwaway kind: frames, matches and a screenshot. The failure messages read
    // the first two arguments, so every entry needs at least two.
    const std::vector<std::vector<std::string>> runs = {
        {"--headless", "--frames", "120"},
        {"--headless", "--matches", "1", "--seed", "3"},
        {"--screenshot", (std::filesystem::temp_directory_path() / "td-throwaway.png").string(), "--scenario", "menu"},
    };
    for (const auto& args : runs) {
        GameRun run = RunGame(args);
        EXPECT_EQ(run.code, 0) << args[0] << " " << args[1] << ": " << run.err;
        EXPECT_FALSE(run.touchedProfile) << args[0] << " " << args[1];
    }
    // The picture lies outside the run's own folder, so RunGame does not remove it.
    std::filesystem::remove(std::filesystem::temp_directory_path() / "td-throwaway.png");
}

// Separates the two kinds of failure: 2 for a value refused up front, 1 for a run whose output
// could not be written.
TEST(CommandLine, RefusedValuesAndFailedWritesHaveTheirExitCodes) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        const char* says;  // in the one line on stderr
    };
    const std::string png = (std::filesystem::temp_directory_path() / "td-cli.png").string();
    // 8193 is one above the size cap, and 8192 shows that the cap itself is allowed. On Linux
    // /dev/full opens normally but fails each write for lack of space, so those cases test the
    // write and not the opening. The last case fails on a folder that does not exist.
    const Case cases[] = {
        {"size above the cap", {"--headless", "--frames", "1", "--size", "8193x720"}, 2, "--size"},
        {"size at the cap parses", {"--headless", "--frames", "1", "--size", "8192x64"}, 0, ""},
        {"unknown arena, headless", {"--headless", "--matches", "1", "--arena", "nosuch"}, 2, "--arena 'nosuch'"},
        {"no workers", {"--headless", "--matches", "1", "--jobs", "0"}, 2, "--jobs"},
        {"jobs without matches", {"--headless", "--frames", "1", "--jobs", "2"}, 2, "--jobs"},
        {"arena as a path", {"--headless", "--matches", "1", "--arena", "../arenas/grass"}, 2, "--arena"},
        {"unknown arena, screenshot", {"--screenshot", png, "--scenario", "arena", "--arena", "nosuch"}, 2, "--arena"},
        {"report on a full disk", {"--headless", "--matches", "1", "--report", "/dev/full"}, 1, "No space left"},
        {"picture on a full disk", {"--screenshot", "/dev/full", "--scenario", "menu"}, 1, "No space left"},
        {"report in no folder", {"--headless", "--matches", "1", "--report", "/nonexistent/r.json"}, 1, "/nonexistent/r.json"},
    };
    for (const Case& c : cases) {
        GameRun run = RunGame(c.args);
        EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    }
    // The case using this path is expected to be refused and leave no picture; remove then just
    // returns false.
    std::filesystem::remove(png);
}

// --arena sets the arena of every headless match; without it the arenas are drawn as before.
TEST(CommandLine, ArenaPicksTheArenaOfEveryHeadlessMatch) {
    const std::string report = (std::filesystem::temp_directory_path() / ("td-arena-" + std::to_string(::getpid()) + ".json")).string();
    GameRun run = RunGame({"--headless", "--matches", "2", "--seed", "1", "--arena", "desert", "--report", report});
    // Later steps need the report, and parsing a missing one would throw, so a failed run ends the
    // test here.
    ASSERT_EQ(run.code, 0) << run.err;
    std::ifstream in(report);
    nlohmann::json doc = nlohmann::json::parse(in);
    // Without the count, an empty list would let the loop below pass without checking anything.
    ASSERT_EQ(doc["matches"].size(), 2u);
    for (const auto& m : doc["matches"]) EXPECT_EQ(m["arena"], "desert");
    std::filesystem::remove(report);
}

// A report a balancer can read: per match the recoveries, re-targets, shots, damage and the
// closing phase; a summary over the run. Every match is its own seed's: on three workers the
// report is the same as on one, and a match played alone from its reported seed is the same match.
TEST(CommandLine, HeadlessReportsAreTheSameOnAnyNumberOfWorkersAndForAMatchAlone) {
    const auto dir = std::filesystem::temp_directory_path() / ("td-jobs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Runs the game with a report file and returns the parsed report together with stdout, so the
    // runs below differ only in their extra arguments.
    auto play = [&](const std::vector<std::string>& extra, const std::string& name) {
        const std::string report = (dir / name).string();
        std::vector<std::string> args = {"--headless", "--report", report};
        args.insert(args.end(), extra.begin(), extra.end());
        GameRun run = RunGame(args);
        EXPECT_EQ(run.code, 0) << run.err;
        std::ifstream in(report);
        // With exceptions off, a missing or broken report becomes a discarded value, which fails
        // the expectation below instead of throwing.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << name;
        // Left out of the comparison; everything else in the report has to match exactly.
        if (!doc.is_discarded()) doc.erase("speed_ratio");
        return std::pair(doc, run.out);
    };
    auto [one, oneOut] = play({"--matches", "3", "--seed", "21", "--jobs", "1"}, "one.json");
    auto [three, threeOut] = play({"--matches", "3", "--seed", "21", "--jobs", "3"}, "three.json");
    // Match seeds count up from the given one: 21 with three matches plays 21, 22 and 23. Seed 22
    // alone is therefore the second match of the long run.
    auto [alone, aloneOut] = play({"--matches", "1", "--seed", "22"}, "alone.json");
    ASSERT_EQ(one["matches"].size(), 3u);
    // The whole documents are compared, summary included. The printed text is compared only up to
    // the last "simulated in", so what follows it may differ.
    EXPECT_EQ(one, three);
    // The lines come in seed order however the workers finish.
    EXPECT_EQ(oneOut.substr(0, oneOut.rfind("simulated in")), threeOut.substr(0, threeOut.rfind("simulated in")));
    ASSERT_EQ(alone["matches"].size(), 1u);
    // Index 1 is the match with seed 21 + 1 = 22.
    EXPECT_EQ(alone["matches"][0], one["matches"][1]);

    int ranks = 0;
    for (const auto& m : one["matches"]) {
        for (const char* key : {"recovery_longest_seconds", "recovery_total_seconds", "recoveries", "recovery_rescues",
                                "retargets", "shots_fired", "shots_hit", "damage_dealt", "damage_healed",
                                "cars_left_arena", "sudden_death_at"})
            EXPECT_TRUE(m.contains(key)) << key;
        EXPECT_GT(m["shots_fired"].get<int>(), 0);
        // A shot counts as a hit at most once, so hits can equal shots but not exceed them.
        EXPECT_LE(m["shots_hit"].get<int>(), m["shots_fired"].get<int>());
        EXPECT_GT(m["damage_dealt"].get<double>(), 0.0);
        // The longest recovery is part of the total; the two are equal when there was just one, or
        // none.
        EXPECT_LE(m["recovery_longest_seconds"].get<double>(), m["recovery_total_seconds"].get<double>());
        EXPECT_FALSE(m["retargets"].empty()) << "the drivers took the shared slot in turn";
        // Null stands for a match that ended before the closing phase; otherwise that phase starts
        // after more than 120 seconds.
        EXPECT_TRUE(m["sudden_death_at"].is_null() || m["sudden_death_at"].get<double>() > 120.0);
    }
    const nlohmann::json& summary = one["summary"];
    EXPECT_EQ(summary["matches"], 3);
    // Each match adds one rank to the histogram, so the counts must sum to the 3 matches played.
    for (int n : summary["rank_histogram"].get<std::vector<int>>()) ranks += n;
    EXPECT_EQ(ranks, 3);
    std::vector<double> lengths;
    for (const auto& m : one["matches"]) lengths.push_back(m["simulated_seconds"].get<double>());
    // Once three lengths are sorted, index 1 is the median and index 2 the maximum. Both indices
    // depend on the run having 3 matches.
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(summary["length_median_seconds"].get<double>(), lengths[1]);
    EXPECT_EQ(summary["length_max_seconds"].get<double>(), lengths[2]);
    EXPECT_EQ(summary["capped"], 0);
    EXPECT_TRUE(summary.contains("win_rate"));
    EXPECT_TRUE(summary["arenas"].is_object());
    std::filesystem::remove_all(dir);
}

// Every sound as a WAV anyone can play, with its levels, and no profile opened for it.
TEST(CommandLine, DumpSoundsWritesEveryClipAsWav) {
    // Only the path is made up here; the game has to create the folder itself.
    const auto dir = std::filesystem::temp_directory_path() / ("td-sounds-" + std::to_string(::getpid()));
    GameRun run = RunGame({"--dump-sounds", dir.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(run.touchedProfile);
    int wavs = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        ++wavs;
        std::ifstream in(e.path(), std::ios::binary);
        // A WAV file starts with "RIFF", four bytes of size, then "WAVE". The zeroed buffer makes
        // a file shorter than 12 bytes fail the comparisons, and the explicit lengths are needed
        // because the tags have no terminator.
        char head[12] = {};
        in.read(head, 12);
        EXPECT_EQ(std::string(head, 4), "RIFF") << e.path();
        EXPECT_EQ(std::string(head + 8, 4), "WAVE") << e.path();
    }
    // A lower bound, so adding sounds does not break the test. Every entry in the folder is
    // counted, and each must have passed the header check.
    EXPECT_GE(wavs, 28);
    EXPECT_NE(run.out.find("engine_loop"), std::string::npos);
    EXPECT_NE(run.out.find("loudness"), std::string::npos);
    std::filesystem::remove_all(dir);

    // /dev/null is not a folder, so nothing can be created beneath it. That is a failed write with
    // code 1, whereas leaving the value out is already refused by the parser.
    GameRun bad = RunGame({"--dump-sounds", "/dev/null/sounds"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("--dump-sounds"), std::string::npos) << bad.err;
    EXPECT_EQ(CommandLine::Parse({"--dump-sounds"}).ok(), false);
}

TEST(CommandLine, PlayingWithoutADisplayStopsAtOnceWithOneLine) {
    // Both are SDL video drivers that show no window, so they stand in for a machine without a
    // display.
    for (const char* driver : {"offscreen", "dummy"}) {
        const char* before = std::getenv("SDL_VIDEODRIVER");
        // Copied because setenv may invalidate the pointer from getenv. The pointer itself is used
        // afterwards only to tell whether the variable was set.
        const std::string saved = before ? before : "";
        ::setenv("SDL_VIDEODRIVER", driver, 1);
        // The child inherits the changed environment. No arguments means normal play, which needs
        // a display.
        GameRun play = RunGame({});
        // Put back before the expectations, so neither the next round nor later tests see the
        // change. A variable that was not set is removed again, not left empty.
        before ? ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1) : ::unsetenv("SDL_VIDEODRIVER");
        EXPECT_EQ(play.code, 1) << driver;
        // The single line has to give the reason and name both ways to run without a display.
        EXPECT_EQ(std::count(play.err.begin(), play.err.end(), '\n'), 1) << play.err;
        EXPECT_NE(play.err.find("no display"), std::string::npos) << play.err;
        EXPECT_NE(play.err.find("--headless"), std::string::npos) << play.err;
        EXPECT_NE(play.err.find("--screenshot"), std::string::npos) << play.err;
    }
}

}  // namespace
}  // namespace td

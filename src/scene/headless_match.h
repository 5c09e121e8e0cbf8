// Whole matches without a window, played through the match manager: start, the countdown, the
// fight with the player's car on the autopilot, the settlement it reports, the reset, again and
// again. The screens follow the match as in a game, but the runner presses no button.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace td {

class World;
struct CommandLine;

struct MatchRecord {
    uint64_t seed = 0;
    std::string arena;
    double simulatedSeconds = 0.0;
    int frames = 0;
    int playerRank = 0;
    int kills = 0;
    int opponentsLeft = 0;  // computer cars still alive when the match ended
    bool success = false;
    bool finished = false;  // false when the time cap ended it
    int gold = 0;
    int exp = 0;
    std::vector<std::string> events;
    // What a balancer reads (see MatchStats): recoveries of the computer cars in seconds, the
    // drivers' timed re-targets by game id, shots, damage, and when the closing phase began
    // (seconds from the match's start; none when it did not).
    double recoveryLongest = 0.0;
    double recoveryTotal = 0.0;
    int recoveries = 0;
    int recoveryRescues = 0;
    std::vector<std::pair<std::string, int>> retargets;
    int shotsFired = 0;
    int shotsHit = 0;
    double damageDealt = 0.0;
    double damageHealed = 0.0;
    int carsLeftArena = 0;
    int carsPutBack = 0;
    std::optional<double> suddenDeathAt;
};

// One match of the report, and back (the workers hand their matches over this way).
nlohmann::json MatchRecordJson(const MatchRecord& r);
bool MatchRecordFromJson(const nlohmann::json& j, MatchRecord& r);
// The summary over a run's matches: lengths (median, p90, max, overall and per arena), matches
// over 180 s, capped matches, the player's rank histogram and win rate, the longest recovery and
// the cars that left the arena.
nlohmann::json MatchSummaryJson(const std::vector<MatchRecord>& records);

struct MatchRunOptions {
    int matches = 1;
    uint64_t seed = 1;
    double maxMatchSeconds = 600.0;  // a match still running after this is stopped and reported
    bool printLines = true;
    std::string arena;  // "grass", "snow" or "desert" for every match; empty: drawn per match
    // Each match on a worker process forked from the settled scene, so it is the same whatever
    // came before it; at most `jobs` at once. Off, the matches follow each other in this scene.
    bool isolated = false;
    int jobs = 1;
};

// The arena names of the command line, in style order; false for any other name.
bool ArenaStyleByName(const std::string& name, int& style);

// Plays the matches in an already loaded game scene. `failed` (when given) tells whether a
// worker stopped without its match.
std::vector<MatchRecord> PlayHeadlessMatches(World& world, const MatchRunOptions& options, bool* failed = nullptr);

// The --headless --matches runner: loads the game scene, plays, prints, writes the report.
int RunHeadlessMatches(World& world, const CommandLine& options);

}  // namespace td

// Whole matches without a window, played through the match manager: start, the countdown, the
// fight with the player's car on the autopilot, the settlement it reports, the reset, again and
// again. The screens follow the match as in a game, but the runner presses no button.
#pragma once

#include <string>
#include <vector>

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
};

struct MatchRunOptions {
    int matches = 1;
    uint64_t seed = 1;
    double maxMatchSeconds = 600.0;  // a match still running after this is stopped and reported
    bool printLines = true;
    std::string arena;  // "grass", "snow" or "desert" for every match; empty: drawn per match
};

// The arena names of the command line, in style order; false for any other name.
bool ArenaStyleByName(const std::string& name, int& style);

// Plays the matches in an already loaded game scene.
std::vector<MatchRecord> PlayHeadlessMatches(World& world, const MatchRunOptions& options);

// The --headless --matches runner: loads the game scene, plays, prints, writes the report.
int RunHeadlessMatches(World& world, const CommandLine& options);

}  // namespace td

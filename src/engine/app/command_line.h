// The game's command line. Parsing never exits by itself: it hands back what it found or one line
// naming what it could not read, and the application decides the exit code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace td {

struct CommandLine {
    bool help = false;
    bool headless = false;
    bool fullscreen = false;
    int frames = -1;    // -1: run until the game quits
    int matches = -1;   // -1: not asked for
    int jobs = 1;       // worker processes for headless matches
    std::optional<uint64_t> seed;
    std::string report;
    std::string screenshot;
    std::string scenario;
    std::string arena;
    std::string profile;
    std::string data;
    std::string dumpSounds;  // a folder: write every sound there as WAV and stop
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;  // --size was on the command line (it outranks the remembered window)
    // Window and screenshot sides: larger pictures take minutes and gigabytes a frame.
    static constexpr int kMinSide = 64;
    static constexpr int kMaxSide = 8192;
    // More workers than this only queue for the same cores.
    static constexpr int kMaxJobs = 256;

    struct Result;
    static Result Parse(const std::vector<std::string>& args);
    static Result Parse(int argc, char** argv);
    static std::string Usage(const std::vector<std::pair<std::string, std::string>>& scenarios = {});
};

struct CommandLine::Result {
    CommandLine options;
    std::string error;  // empty when the line was understood
    bool ok() const { return error.empty(); }
};

}  // namespace td

/*
 * Turns the argument words into a filled CommandLine, or into one error line. The argc/argv
 * overload drops the program name and hands the rest to the vector overload, which walks the words
 * once from left to right. Each word is split into a name and an optional inline value, then
 * matched against the known options, whose values go through the number and size helpers. The
 * first word that cannot be read ends the walk, and a repeated option overwrites its earlier
 * value. Usage builds the help text separately and reads nothing from a parse.
 */
#include "engine/app/command_line.h"

#include <charconv>
#include <sstream>

namespace td {

namespace {

// Accepts the text only when the number fills it completely: "12" passes, while "12abc" stops at
// the 'a', so end falls short and the result is false. A number too large for T fails through ec.
// Leading spaces and a plus sign are refused by from_chars, as is a minus sign when T is unsigned.
// On false, out may already hold the leading digits, so callers must not use it.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is not a whole number. A missing side, as in "x720", fails as empty text. Both limits are
// inclusive, so 64x64 and 8192x8192 pass.
bool ParseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w >= CommandLine::kMinSide &&
           h >= CommandLine::kMinSide && w <= CommandLine::kMaxSide && h <= CommandLine::kMaxSide;
}

}  // namespace

CommandLine::Result CommandLine::Parse(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
    Result r;
    CommandLine& o = r.options;
    // The returned copy carries the options read before the failure as well, so a caller must test
    // ok() before using them.
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options that take a value read the next word; "--opt=value" works too.
        std::string name = a, value;
        bool inlineValue = false;
        // Only words starting with "--" are split, and only at the first '=', so "--data=a=b"
        // gives the name "--data" and the value "a=b". A word such as "-h=1" stays whole and ends
        // up as an unknown option.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        // A following word is consumed by advancing i, so the loop does not read it again as an
        // option. A next word that starts with "--" is taken for an option, which makes "--report
        // --headless" fail instead of writing to a file called "--headless"; "--report=--headless"
        // does pass such a value. An empty inline value counts as missing.
        auto takeValue = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = value;
                return !out.empty();
            }
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
            out = args[++i];
            return true;
        };
        // Switches have no off form: "--headless=0" is an error, not a way to clear the flag.
        auto flag = [&](bool& out) -> bool {
            if (inlineValue) return false;
            out = true;
            return true;
        };

        std::string v;
        if (name == "--help" || name == "-h") {
            if (!flag(o.help)) return fail("--help takes no value");
        } else if (name == "--headless") {
            if (!flag(o.headless)) return fail("--headless takes no value");
        } else if (name == "--fullscreen") {
            if (!flag(o.fullscreen)) return fail("--fullscreen takes no value");
        } else if (name == "--frames") {
            // The checks run left to right, so ParseNumber sees v only once a value was found.
            // "--frames -5" gets past takeValue, as a single dash is no option, and is then
            // refused by the range test. Zero is allowed here, and the default of -1 cannot be
            // asked for.
            if (!takeValue(v) || !ParseNumber(v, o.frames) || o.frames < 0)
                return fail("--frames needs a whole number of frames (0 or more), got '" + v + "'");
        } else if (name == "--matches") {
            if (!takeValue(v) || !ParseNumber(v, o.matches) || o.matches < 1)
                return fail("--matches needs a whole number of matches (1 or more), got '" + v + "'");
        } else if (name == "--jobs") {
            if (!takeValue(v) || !ParseNumber(v, o.jobs) || o.jobs < 1 || o.jobs > kMaxJobs)
                return fail("--jobs needs a whole number of worker processes (1 to " + std::to_string(kMaxJobs) +
                            "), got '" + v + "'");
        } else if (name == "--seed") {
            // Parsed into a local first because o.seed is optional: it stays empty unless a seed
            // was really given, which keeps "--seed 0" distinct from no seed at all. The unsigned
            // type makes "-1" fail.
            uint64_t s = 0;
            if (!takeValue(v) || !ParseNumber(v, s)) return fail("--seed needs a non-negative whole number, got '" + v + "'");
            o.seed = s;
        } else if (name == "--size") {
            if (!takeValue(v) || !ParseSize(v, o.width, o.height))
                return fail("--size needs WIDTHxHEIGHT in pixels, each side " + std::to_string(kMinSide) + " to " +
                            std::to_string(kMaxSide) + " (for example 1280x720), got '" + v + "'");
            o.sizeGiven = true;
        } else if (name == "--report" || name == "--screenshot" || name == "--scenario" || name == "--arena" ||
                   name == "--profile" || name == "--data") {
            // The six text options share one path, with target pointing at the field to fill. The
            // last branch needs no test, since the condition above lets through only these names;
            // a name added there needs its own branch here, or its value would land in data.
            std::string* target = name == "--report"       ? &o.report
                                  : name == "--screenshot" ? &o.screenshot
                                  : name == "--scenario"   ? &o.scenario
                                  : name == "--arena"      ? &o.arena
                                  : name == "--profile"    ? &o.profile
                                                           : &o.data;
            if (!takeValue(*target)) return fail(name + " needs a value");
        } else if (name == "--dump-sounds") {
            if (!takeValue(o.dumpSounds)) return fail("--dump-sounds needs a folder");
        } else {
            return fail("unknown option '" + a + "' (try --help)");
        }
    }
    return r;
}

// The window size and job count in this text are typed by hand, so a change to the defaults in
// CommandLine has to be repeated here. The scenario list comes from the caller, and its heading is
// left out when there are none.
std::string CommandLine::Usage(const std::vector<std::pair<std::string, std::string>>& scenarios) {
    std::ostringstream os;
    os << "Turret Derby: car-combat in an arena. Your gun aims and fires by itself; you steer.\n\n"
          "usage:\n"
          "  turret-derby                      play in a window (1280x720; needs a display)\n"
          "  turret-derby --headless --matches N [--seed S] [--jobs N] [--report FILE]\n"
          "                                    simulate N matches with the player's car on autopilot;\n"
          "                                    one line per match, a JSON report to FILE; match k\n"
          "                                    plays seed S+k-1 alone, on one of N worker processes\n"
          "  turret-derby --headless --frames N\n"
          "                                    run N frames of the game scene without a window\n"
          "  turret-derby --screenshot FILE [--scenario NAME] [--frames N] [--seed S]\n"
          "                                    render a scenario and write a PNG\n"
          "  turret-derby --dump-sounds DIR    write every sound as DIR/NAME.wav and list its levels\n\n"
          "options:\n"
          "  --profile DIR     keep the save (preferences) in DIR\n"
          "  --data DIR        read the data files from DIR instead of the installed data/\n"
          "  --arena NAME      the arena for headless matches and scenarios (grass, snow, desert)\n"
          "  --size WxH        window size in pixels\n"
          "  --fullscreen      start in fullscreen (F11 or Alt+Enter toggles)\n"
          "  --seed S          seed the game's random generator, for reproducible runs\n"
          "  --jobs N          headless matches on N worker processes at once (default 1)\n"
          "  --help            this text\n"
          "\n"
          "controls in the window:\n"
          "  drive             WASD or arrows, gamepad left stick, or drag the on-screen joystick\n"
          "  menus             arrows, WASD, d-pad or left stick move the highlight; Enter, Space or\n"
          "                    pad A press it; Escape, Backspace or pad B go back or close a dialog;\n"
          "                    Q/E or the shoulder buttons change view; or click, tap and swipe\n"
          "  pause             Escape, P or pad Start during a match; leaving the window pauses too\n"
          "  quit              Escape (pad B) on the battle view, then Yes; or close the window\n"
          "                    (the game is saved either way)\n"
          "  fullscreen        F11 or Alt+Enter\n";
    if (!scenarios.empty()) {
        os << "\nscenarios:\n";
        for (const auto& [name, what] : scenarios) {
            os << "  " << name;
            // Pads the name to 16 columns so the descriptions line up: a name of 5 letters gets 11
            // spaces.
            for (size_t n = name.size(); n < 16; ++n) os << ' ';
            os << what << "\n";
        }
    }
    return os.str();
}

}  // namespace td

// The engine log. Lines go to stderr (never to stdout, which the headless report owns) and can be
// captured by tests.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

// Concatenates anything streamable, formatted in the classic locale.
template <typename... Args>
std::string Concat(const Args&... args) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    (os << ... << args);
    return os.str();
}

class Debug {
public:
    static void Log(std::string_view text) { Write(LogLevel::Info, text); }
    static void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void LogError(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Lines below this level are dropped (not printed, not captured).
    static void SetMinimumLevel(LogLevel level);
    // When quiet, lines are only captured, not printed.
    static void SetQuiet(bool quiet);

    // While a capture is alive every line is also appended to it (tests read them back).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<LogLine>& Lines() const { return lines_; }
        bool Contains(std::string_view fragment, LogLevel atLeast = LogLevel::Info) const;
        size_t Count(std::string_view fragment) const;
        void Clear() { lines_.clear(); }

    private:
        friend class Debug;
        std::vector<LogLine> lines_;
        Capture* previous_ = nullptr;
    };

private:
    static Capture* capture_;
};

}  // namespace td

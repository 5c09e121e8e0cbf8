/*
 * Holds the process-wide log sink and service set in function-local statics, built on first use,
 * so neither depends on the initialisation order of other files' globals.
 */
#include "platform/services.h"

#include <cstdio>

namespace td::platform {

namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
Services& Installed() {
    static Services s;
    return s;
}
}  // namespace

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }

void Log(int level, std::string_view text) {
    if (Sink()) {
        Sink()(level, text);
        return;
    }
    // A string_view need not end in a null, hence the explicit length.
    std::fprintf(stderr, "%s%.*s\n", level >= 2 ? "error: " : level == 1 ? "warning: " : "", int(text.size()),
                 text.data());
}

Services& Services::Current() { return Installed(); }
// Services that were installed before are destroyed here, so pointers to them must not be kept.
void Services::Install(Services services) { Installed() = std::move(services); }
void Services::Reset() { Installed() = Services{}; }

}  // namespace td::platform

#include "platform/xdg_browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/services.h"

extern char** environ;

namespace td::platform {

namespace {
constexpr std::chrono::seconds kFailureWindow{10};
}  // namespace

bool XdgBrowser::Open(const std::string& url) {
    if (!IsWebUrl(url)) {
        Log(1, "refused to open '" + url + "': only http and https pages are opened");
        return false;
    }
    // argv needs writable strings, hence the copies. No shell is involved: the address arrives as
    // a single argument.
    std::string program = opener_, arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // A name containing a slash is used as a path; a bare name is searched for in PATH.
    int rc = program.find('/') != std::string::npos ? ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                                                    : ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log(1, "could not start " + opener_ + " to open " + url);
        return false;
    }
    // Reap the opener without holding up the game. An opener that fails does so at once; one
    // that stays until the browser closes may end with any status much later, which says
    // nothing about the page any more.
    const auto started = std::chrono::steady_clock::now();
    std::thread([pid, started, url, failures = failures_] {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return;
        const bool failed = WIFEXITED(status) && WEXITSTATUS(status) != 0;
        if (failed && std::chrono::steady_clock::now() - started < kFailureWindow) {
            std::lock_guard<std::mutex> lock(failures->mutex);
            failures->urls.push_back(url);
        }
    }).detach();
    // True means the opener started, not that the page was shown.
    return true;
}

// Hands out one failure per call, oldest first; url is left untouched when there is none.
bool XdgBrowser::TakeFailure(std::string& url) {
    std::lock_guard<std::mutex> lock(failures_->mutex);
    if (failures_->urls.empty()) return false;
    url = std::move(failures_->urls.front());
    failures_->urls.erase(failures_->urls.begin());
    Log(1, "the browser could not open " + url);
    return true;
}

}  // namespace td::platform

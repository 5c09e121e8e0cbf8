// A closed terminal, a logout or a kill ends the game as closing its window does: with the exit
// save and exit code 0. The binary itself is run and signalled.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace td {
namespace {

namespace fs = std::filesystem;

TEST(QuitSignals, HangUpTerminateAndInterruptSaveAndExitCleanly) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        const fs::path dir = fs::temp_directory_path() / ("td-signal-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(sig));
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");
        { std::ofstream(dir / "profile" / "prefs.json") << "{\"Gold\":4321,\"PlayerName\":\"Alice\"}"; }
        const std::string out = (dir / "out").string(), profile = (dir / "profile").string();
        pid_t pid = ::fork();
        if (pid == 0) {
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(out.c_str(), "a", stderr);
            // Whatever the test runner ignores, the game starts as a terminal would start it.
            for (int s : {SIGHUP, SIGTERM, SIGINT}) ::signal(s, SIG_DFL);
            std::vector<const char*> argv{TD_GAME_EXE, "--headless", "--frames", "100000000", "--profile",
                                          profile.c_str(), nullptr};
            ::execv(TD_GAME_EXE, const_cast<char**>(argv.data()));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // The lock appears once the game has its profile, after it listens for the signals.
        for (int i = 0; i < 600 && !fs::exists(dir / "profile" / "prefs.lock"); ++i) ::usleep(50'000);
        ::kill(pid, sig);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 1200 && !ended; ++i) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) ::usleep(50'000);
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended) << "still running after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream in(dir / "profile" / "prefs.json");
        nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(saved.is_object());
        EXPECT_EQ(saved.value("Gold", 0), 4321);
        EXPECT_EQ(saved.value("PlayerName", ""), "Alice");
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace td

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "platform/services.h"
#include "platform/xdg_browser.h"

namespace td::platform {
namespace {

TEST(XdgBrowser, OnlyWebPagesAreOpened) {
    // The scheme may be in either case, but a host must follow it, and spaces or line breaks rule
    // an address out.
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"https://example.com/terms", true},
        {"HTTP://example.com", true},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n; rm -rf ~", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(XdgBrowser::IsWebUrl(c.url), c.ok) << c.url;
}

TEST(XdgBrowser, HandsTheUrlOverAsOneArgumentWithoutAShell) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("td-browser-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path opener = dir / "opener", out = dir / "args";
    {
        std::ofstream script(opener);
        // Records the argument count and the first argument on separate lines. The address below
        // contains &, ; and $( ), which a shell would act on, so a count of 1 and identical text
        // show that none was involved.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    XdgBrowser browser(opener.string());
    std::string url = "https://example.com/privacy?a=1&b=$(touch%20x);c";
    ASSERT_TRUE(browser.Open(url));
    // The script's redirection creates the file before anything is written to it, hence the
    // further 20 ms once it exists.
    for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);

    SetLogSink([](int level, std::string_view text) { Debug::Write(LogLevel(level), text); });
    Debug::Capture capture;
    EXPECT_FALSE(browser.Open("file:///etc/passwd"));
    EXPECT_TRUE(capture.Contains("refused"));
    fs::remove_all(dir);
}

TEST(XdgBrowser, AnOpenerThatFailsSoonIsReportedOnce) {
    // The standard commands false and true exit at once, with failure and success.
    XdgBrowser browser("false");
    const std::string url = "https://example.com/terms";
    ASSERT_TRUE(browser.Open(url)) << "the opener started";
    std::string failed;
    bool reported = false;
    for (int i = 0; i < 300 && !reported; ++i) {
        reported = browser.TakeFailure(failed);
        if (!reported) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(reported);
    EXPECT_EQ(failed, url);
    EXPECT_FALSE(browser.TakeFailure(failed)) << "each failure once";

    // An opener that succeeds reports nothing.
    XdgBrowser fine("true");
    ASSERT_TRUE(fine.Open(url));
    // Silence can only be judged after giving a report time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fine.TakeFailure(failed));
}

}  // namespace
}  // namespace td::platform

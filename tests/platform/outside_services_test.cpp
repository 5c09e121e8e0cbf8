// The local outside services and the hashed device id.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "platform/local_outside_services.h"
#include "platform/machine_device_info.h"
#include "platform/services.h"

namespace td::platform {
namespace {

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // Read as unsigned char because a byte such as 0xba in a signed char would be negative and
    // index outside the table. Here it gives b >> 4 = 11 and b & 15 = 10, so "ba".
    for (unsigned char b : bytes) {
        out += d[b >> 4];
        out += d[b & 15];
    }
    return out;
}

TEST(DeviceId, HashIsStandardStableAndHidesTheMachineId) {
    EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");

    auto dir = std::filesystem::temp_directory_path() / ("td-device-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string machine = "0123456789abcdef0123456789abcdef";
    // The unnamed stream closes at the end of the statement, so the text is written out before it
    // is read. The file ends in a newline, but the id must equal the one derived from the bare
    // text, so the newline may not count.
    std::ofstream(dir / "machine-id") << machine << "\n";

    // The first path is missing, so the id has to come from the second; the same id is expected
    // below when only the second is given.
    MachineDeviceInfo a("turret-derby", {dir / "absent", dir / "machine-id"});
    std::string id = a.DeviceId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, MachineDeviceInfo::DeriveId(machine, "turret-derby"));
    EXPECT_NE(id, machine);
    EXPECT_EQ(MachineDeviceInfo("turret-derby", {dir / "machine-id"}).DeviceId(), id);
    EXPECT_NE(MachineDeviceInfo("another-app", {dir / "machine-id"}).DeviceId(), id);
    // With no file to read the id is empty, not an invented one.
    EXPECT_EQ(MachineDeviceInfo("turret-derby", {dir / "absent"}).DeviceId(), "");
    std::filesystem::remove_all(dir);
}

// parse throws on a torn or blank line, which fails the calling test; a file that cannot be opened
// gives an empty list.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(LocalOutsideServices, WriteOneJsonLinePerCallAndAnswerTheCheckLater) {
    auto dir = std::filesystem::temp_directory_path() / ("td-events-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string key = "k3yTh4tMustN3verLeak22";
    {
        // The services live in this inner block so that they are gone before the journal is read
        // back.
        LocalOutsideServices s = MakeLocalOutsideServices(dir);
        s.social->Init([&] { s.social->ActivateApp(); });
        EXPECT_TRUE(s.social->IsInitialized());
        // The two setters add no line to the expected list; the application id turns up in the
        // attribution.init line instead.
        s.attribution->SetDevKey(key);
        s.attribution->SetAppId("com.example");
        s.attribution->InitSDK(key, "Callbacks");
        s.attribution->TrackEvent("af_open", {});

        bool answered = false;
        DependencyStatus got = DependencyStatus::UnavailableOther;
        s.analytics->CheckAndFixDependenciesAsync([&](DependencyStatus st) {
            answered = true;
            got = st;
        });
        EXPECT_FALSE(answered);  // never from inside the call
        s.analytics->LogEvent("dropped before collection is on");
        // The answer arrives through DispatchCompletions, so the test keeps calling it, sleeping 2
        // ms a turn. 500 turns allow at least a second before the test gives up.
        for (int i = 0; i < 500 && !answered; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s.analytics->DispatchCompletions();
        }
        ASSERT_TRUE(answered);
        EXPECT_EQ(got, DependencyStatus::Available);
        s.analytics->SetAnalyticsCollectionEnabled(true);
        s.analytics->SetUserId("abc");
        s.analytics->LogEvent("GameStart");
    }
    auto lines = ReadLines(dir / "events.jsonl");
    std::vector<std::string> calls;
    for (auto& l : lines) calls.push_back(l["service"].get<std::string>() + "." + l["call"].get<std::string>());
    EXPECT_EQ(calls, (std::vector<std::string>{"social.init", "social.activate_app", "attribution.init",
                                               "attribution.track_event", "analytics.set_collection_enabled",
                                               "analytics.set_user_id", "analytics.log_event"}));
    // Indexes follow the list above: 2 is attribution.init, 3 is attribution.track_event, 6 is
    // analytics.log_event. The event logged before collection was switched on has no line, nor has
    // the check itself.
    EXPECT_EQ(lines[2]["appId"], "com.example");
    EXPECT_EQ(lines[3]["name"], "af_open");
    EXPECT_EQ(lines[6]["name"], "GameStart");
    EXPECT_TRUE(lines[0].contains("time"));
    // Searches the raw text, not chosen fields, so the key would be found wherever it was written.
    std::ifstream in(dir / "events.jsonl");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find(key), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(LocalOutsideServices, UnwritableJournalFailsTheCheck) {
    auto file = std::filesystem::temp_directory_path() / ("td-notadir-" + std::to_string(::getpid()));
    std::ofstream(file) << "x";
    LocalOutsideServices s = MakeLocalOutsideServices(file);  // a file where a folder should be
    bool answered = false;
    // The opposite start from the test above: here Available is the wrong answer, so a status that
    // is never set cannot pass.
    DependencyStatus got = DependencyStatus::Available;
    s.analytics->CheckAndFixDependenciesAsync([&](DependencyStatus st) {
        answered = true;
        got = st;
    });
    for (int i = 0; i < 500 && !answered; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        s.analytics->DispatchCompletions();
    }
    EXPECT_TRUE(answered);
    EXPECT_NE(got, DependencyStatus::Available);
    std::filesystem::remove(file);
}


// The journal never grows without bound: past its size it becomes "<file>.1" (one old file kept)
// and a new one begins, with no line lost or torn across the two.
TEST(LocalOutsideServices, TheJournalRotatesKeepingOneOldFile) {
    auto dir = std::filesystem::temp_directory_path() / ("td-rotate-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto file = dir / "events.jsonl";
    {
        EventJournal journal(file, 4096);
        for (int i = 0; i < 200; ++i) journal.Append("analytics", "log_event", {{"n", i}});
    }
    // A rotation leaves no current file until the next line, as the end of this test shows. This
    // check therefore needs the last of the 200 lines to fall short of a rotation, which matters
    // when changing the count, the limit or the line's length.
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(std::filesystem::exists(dir / "events.jsonl.1"));
    EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl.2"));
    EXPECT_LT(std::filesystem::file_size(file), 4096u);
    // The old copy has reached the limit and passes it by less than one line, taken as under 200
    // bytes, because a file moves only after the line that fills it is written whole.
    EXPECT_GE(std::filesystem::file_size(dir / "events.jsonl.1"), 4096u);
    EXPECT_LT(std::filesystem::file_size(dir / "events.jsonl.1"), 4096u + 200u);
    // The newest lines are the last ones written, in order, across the old file and the new.
    std::vector<nlohmann::json> lines = ReadLines(dir / "events.jsonl.1");
    for (auto& l : ReadLines(file)) lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["n"], 199);
    // Only neighbours are compared, not the first number, because the earliest lines may have gone
    // with old copies that were since replaced.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i]["n"].get<int>(), lines[i - 1]["n"].get<int>() + 1);
    // A journal reopened at its full size rotates at its next line.
    {
        // One line of 5012 bytes, already past 4096, yet valid JSON because ReadLines parses it
        // later. The next event is added after it and then the file moves, so n = 200 ends the old
        // copy and no current file is left.
        std::ofstream(file, std::ios::trunc) << "{\"pad\": \"" << std::string(5000, 'x') << "\"}\n";
        EventJournal again(file, 4096);
        again.Append("analytics", "log_event", {{"n", 200}});
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ReadLines(dir / "events.jsonl.1").back()["n"], 200);
    std::filesystem::remove_all(dir);
}

// The journal opens only a regular file of its own: a link in its place (to a file of the
// player's, or to nowhere) or a pipe is left as it is and events are dropped with one line; the
// start never waits on a pipe. A link where the old copy goes is replaced, not followed.
TEST(LocalOutsideServices, TheJournalNeverWritesThroughALinkOrIntoAPipe) {
    namespace fs = std::filesystem;
    std::vector<std::string> logged;
    SetLogSink([&](int, std::string_view text) { logged.emplace_back(text); });
    struct Case {
        const char* name;
        void (*lay)(const fs::path& file, const fs::path& victim);
    };
    const Case cases[] = {
        {"link to a file", [](const fs::path& f, const fs::path& v) { fs::create_symlink(v, f); }},
        {"link to nowhere", [](const fs::path& f, const fs::path& v) { fs::create_symlink(v.parent_path() / "nowhere", f); }},
        {"pipe", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one vector and one folder name, so both are emptied for each; the single
        // log line counted below is then this case's own.
        logged.clear();
        const auto dir = fs::temp_directory_path() / ("td-journal-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "events.jsonl", victim = dir / "victim.txt";
        std::ofstream(victim) << "mine";
        c.lay(file, victim);
        {
            EventJournal journal(file);
            EXPECT_FALSE(journal.Writable());
            // Two events are dropped, yet just one line may be logged for them.
            journal.Append("social", "init");
            journal.Append("social", "activate_app");
        }
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("not a regular file"), std::string::npos) << logged[0];
        // In the first case the journal's path leads to victim.txt, so following the link would
        // change this text; in the second, following it would create "nowhere".
        std::ifstream in(victim);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "mine");
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        fs::remove_all(dir);
    }

    const auto dir = fs::temp_directory_path() / ("td-journal-old-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "victim.txt") << "mine";
    fs::create_symlink(dir / "victim.txt", dir / "events.jsonl.1");
    {
        // Twenty lines, each naming a service, a call and n, add up to more than 256 bytes, so a
        // rotation must happen and meet the link laid at the old copy's name.
        EventJournal journal(dir / "events.jsonl", 256);
        for (int i = 0; i < 20; ++i) journal.Append("analytics", "log_event", {{"n", i}});
    }
    EXPECT_FALSE(fs::is_symlink(dir / "events.jsonl.1"));
    std::ifstream in(dir / "victim.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "mine");
    fs::remove_all(dir);
    SetLogSink([](int level, std::string_view text) { Debug::Write(LogLevel(level), text); });
}

}  // namespace
}  // namespace td::platform

/*
 * Plays matches without a window by stepping the world at a fixed frame time, and turns each into
 * a MatchRecord for printed lines and a JSON report. RunHeadlessMatches swaps in in-memory
 * services, loads the scene on a fixed random seed and hands over to PlayHeadlessMatches. That
 * adds an autopilot, lets the scene settle, then plays the matches either one after another in
 * this process or in forked workers. Both ways go through PlayOneMatch; workers send their record
 * back as JSON, so MatchRecordJson and MatchRecordFromJson must agree on every field. The services
 * have to be replaced before the scene loads, and the scene has to settle before the first fork.
 */
#include "scene/headless_match.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/core/file_write.h"
#include "engine/core/engine.h"
#include "match/game_manager.h"
#include "progress/match_settlement.h"
#include "platform/memory_preference_store.h"
#include "platform/services.h"
#include "match/car_autopilot.h"
#include "vehicles/car_ai_control.h"
#include "vehicles/car_ai_manager.h"
#include "vehicles/car_controller.h"

namespace td {

namespace {

// A fixed step keeps the number of frames in a match independent of how fast the machine runs.
constexpr float kFrame = Application::kHeadlessFrameTime;
// The random stream the game scene is built and settled on before the matches.
constexpr uint64_t kSceneSeed = 0;

// In-memory outside services for simulated matches: they remember the event keys in order and
// write nothing, so a simulation never touches a player's event journal.
struct EventLog {
    std::vector<std::string> keys;
};

class SimAnalytics : public platform::AnalyticsService {
public:
    explicit SimAnalytics(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    // The answer is held back until DispatchCompletions, so the caller never gets its callback
    // from inside this call.
    void CheckAndFixDependenciesAsync(std::function<void(platform::DependencyStatus)> done) override {
        pending_.push_back(std::move(done));
    }
    void DispatchCompletions() override {
        // The list is moved out before the callbacks run, so a callback that asks for another
        // check adds to a fresh list and is answered at the next dispatch, not in this loop.
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& done : pending) done(platform::DependencyStatus::Available);
    }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetUserProperty(const std::string&, const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void SetSessionTimeoutDuration(std::chrono::seconds) override {}
    // Records nothing on purpose: the same event also reaches SimAttribution, and logging it here
    // would list it twice.
    void LogEvent(const std::string&) override {}

private:
    std::shared_ptr<EventLog> log_;
    std::vector<std::function<void(platform::DependencyStatus)>> pending_;
};

// Every event goes through attribution, whether analytics is up yet or not: count it here.
class SimAttribution : public platform::AttributionService {
public:
    explicit SimAttribution(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void SetDevKey(const std::string&) override {}
    void SetAppId(const std::string&) override {}
    void InitSDK(const std::string&, const std::string&) override {}
    void TrackEvent(const std::string& name, const std::map<std::string, std::string>&) override {
        log_->keys.push_back(name);
    }

private:
    std::shared_ptr<EventLog> log_;
};

class SimSocial : public platform::SocialService {
public:
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitialized) override {
        // Set before the callback, so code run from it already sees IsInitialized() return true.
        initialized_ = true;
        if (onInitialized) onInitialized();
    }
    void ActivateApp() override {}

private:
    bool initialized_ = false;
};

// Set by RunHeadlessMatches and shared with the services. PlayOneMatch accepts null, so matches
// played without that setup simply have no events in their record.
std::shared_ptr<EventLog> gEventLog;

// These names are used three ways: to match the arena option, as the record's arena field and as
// keys in the summary. Changing one changes the report format and the accepted option together.
const char* ArenaName(E_GameStyle style) {
    switch (style) {
        case E_GameStyle::StyleGrass: return "grass";
        case E_GameStyle::StyleSnow: return "snow";
        case E_GameStyle::StyleDesert: return "desert";
    }
    return "unknown";
}

// Steps until the condition holds and returns true, or returns false at the time limit or on a
// quit request. The condition is tested first, so a match that ends on the very last allowed frame
// still counts as finished. Frames are added to the caller's count, not reset.
bool StepUntil(World& world, const std::function<bool()>& done, double maxSeconds, int& frames) {
    double end = Time::time + maxSeconds;
    while (!done()) {
        if (Time::time >= end || Application::quitRequested()) return false;
        world.Step(kFrame);
        ++frames;
    }
    return true;
}

void StepSeconds(World& world, double seconds, int& frames) {
    // Time is a sum of many frame steps and can land a hair below the target through rounding; the
    // small tolerance keeps that from costing one extra frame.
    double end = Time::time + seconds - 1e-6;
    while (Time::time < end) {
        world.Step(kFrame);
        ++frames;
    }
}

}  // namespace

// Matches the exact lower-case name and leaves the style untouched when it returns false. The loop
// counts styles 0 to 2, as MatchSummaryJson does, so a further arena needs both loops and
// ArenaName extended.
bool ArenaStyleByName(const std::string& name, int& style) {
    for (int s = 0; s < 3; ++s)
        if (name == ArenaName(E_GameStyle(s))) {
            style = s;
            return true;
        }
    return false;
}

namespace {

void PrintLine(int number, const MatchRecord& r) {
    std::printf("match %d: seed %llu, %s arena, rank %d of 10, %d kill%s, %d opponent%s left, %s, +%d gold, %.1f s simulated%s\n",
                number, static_cast<unsigned long long>(r.seed), r.arena.c_str(), r.playerRank, r.kills,
                r.kills == 1 ? "" : "s", r.opponentsLeft, r.opponentsLeft == 1 ? "" : "s", r.success ? "won" : "lost", r.gold,
                r.simulatedSeconds, r.finished ? "" : " (stopped at the time cap)");
    // Flushed line by line so progress shows at once even when the output goes to a file or pipe.
    std::fflush(stdout);
}

// One match from the menu's start button to the menu again, on the random stream of its seed.
MatchRecord PlayOneMatch(World& world, GameManager& gm, uint64_t seed, const MatchRunOptions& options) {
    MatchRecord r;
    r.seed = seed;
    // Seeded before StartNewGame, so every random draw the start makes already comes from this
    // match's stream.
    Random::InitState(r.seed);
    // The log runs on across matches, so the position at the start marks where this match's own
    // events begin.
    size_t firstEvent = gEventLog ? gEventLog->keys.size() : 0;
    // The counter only has to rise above this value for the match to be over, which works for any
    // match of a run, not just the first.
    int resultsBefore = gm.resultsShown();
    double started = Time::time;
    int frames = 0;

    gm.StartNewGame();
    r.arena = ArenaName(gm.match.gameStyle);
    r.finished = StepUntil(world, [&] { return gm.resultsShown() > resultsBefore; }, options.maxMatchSeconds, frames);

    // Id "000" is the player, so it is left out and only living opponents count. A car without a
    // controller is not counted as left.
    for (const GameCarData& car : gm.match.carsInGame)
        if (car.gameCarId != "000" && car.controller && !car.controller->isDead) ++r.opponentsLeft;
    if (r.finished) {
        // What the match paid, as the match manager settled it.
        const MatchSettlement& paid = gm.settlement();
        r.kills = paid.kills;
        r.playerRank = paid.rank;
        r.success = paid.success;
        r.exp = paid.expGained;
        r.gold = paid.gold;
    } else {
        // Stopped at the time cap: nothing was settled. The player is still driving among the
        // cars left, which is its rank (the match state still holds an earlier match's).
        const GameCarData* player = gm.match.GetGameCarDataByID("000");
        r.kills = player ? player->killNum : 0;
        // With 4 opponents still driving at the cap, the player is ranked 5.
        r.playerRank = r.opponentsLeft + 1;
    }
    // Taken before the pauses below, so the match length leaves them out. The frame count does
    // include them: 1.5 simulated seconds more than the match itself.
    r.simulatedSeconds = Time::time - started;

    const MatchStats& stats = gm.match.stats;
    r.recoveryLongest = stats.recoveryLongest;
    r.recoveryTotal = stats.recoveryTotal;
    r.recoveries = stats.recoveries;
    r.recoveryRescues = stats.recoveryRescues;
    // Recoveries still running when the match ended count as far as they got.
    if (CarAIManager* manager = world.GetService<CarAIManager>())
        for (const Ref<CarAIControl>& ref : manager->playerAIs)
            if (const CarAIControl* ai = ref.get(); ai && ai->RecoveringFor() > 0.0) {
                // For example, stats of 2 recoveries, longest 4 s and total 6 s, plus one still
                // running for 5 s, become 3 recoveries, longest 5 s and total 11 s.
                r.recoveryLongest = std::max(r.recoveryLongest, ai->RecoveringFor());
                r.recoveryTotal += ai->RecoveringFor();
                ++r.recoveries;
            }
    r.retargets = stats.retargets;
    r.shotsFired = stats.shotsFired;
    r.shotsHit = stats.shotsHit;
    r.damageDealt = stats.damageDealt;
    r.damageHealed = stats.damageHealed;
    r.carsLeftArena = stats.carsLeftArena;
    r.carsPutBack = stats.carsPutBack;
    // The stats hold a moment on the world clock, negative when sudden death never began. The
    // record holds seconds into the match: a start at 12 and sudden death at 192 give 180.
    if (stats.suddenDeathAt >= 0.0) r.suddenDeathAt = stats.suddenDeathAt - started;

    // Look at the result for a moment, then back to the menu.
    StepSeconds(world, 1.0, frames);
    gm.GameReset();
    StepSeconds(world, 0.5, frames);
    r.frames = frames;
    // Copied after the return to the menu, so events sent during the reset belong to this match
    // and not to the next one.
    if (gEventLog) r.events.assign(gEventLog->keys.begin() + long(firstEvent), gEventLog->keys.end());
    return r;
}

// A write to a pipe may take only part of the text, so it continues from what was accepted. An
// interrupted call is repeated; any other error, or a write of nothing, gives false and the worker
// then exits with code 1.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The matches on worker processes forked from this settled scene: each starts from the same
// state, so its seed alone decides it. Results come back as JSON over a pipe and are kept in
// seed order; lines print in that order as soon as the matches before them are in.
std::vector<MatchRecord> PlayIsolated(World& world, GameManager& gm, const MatchRunOptions& options, bool& failed) {
    struct Worker {
        pid_t pid;
        int fd;
        int index;
        std::string text;
    };
    const int total = options.matches;
    // One slot per match, filled in whatever order the workers end. An empty slot means the match
    // has not given a result.
    std::vector<std::optional<MatchRecord>> done(static_cast<size_t>(total));
    std::vector<Worker> running;
    int next = 0, printed = 0;
    failed = false;
    // Collects one worker. The pipe is closed before the wait: a worker still writing then fails
    // at once, where otherwise it could block on a full pipe while the parent waits for it
    // forever. A result counts only if the worker exited with code 0 and its text is a complete
    // record.
    auto finish = [&](Worker& w) {
        ::close(w.fd);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        MatchRecord r;
        // With exceptions turned off, broken or cut-off text gives a discarded value, which the
        // test below treats like any other failed worker.
        const nlohmann::json j = nlohmann::json::parse(w.text, nullptr, false);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || j.is_discarded() || !MatchRecordFromJson(j, r)) {
            // Names the seed of this one match, not of the run, so the failing match can be played
            // again alone.
            const uint64_t seed = options.seed + uint64_t(w.index);
            if (WIFSIGNALED(status))
                std::fprintf(stderr, "turret-derby: the match of seed %llu stopped on signal %d\n",
                             static_cast<unsigned long long>(seed), WTERMSIG(status));
            else
                std::fprintf(stderr, "turret-derby: the match of seed %llu gave no result\n",
                             static_cast<unsigned long long>(seed));
            failed = true;
            return;
        }
        done[size_t(w.index)] = std::move(r);
    };

    // Each round fills the free worker places, waits for output, collects what has ended and
    // prints what is ready. It ends when no worker is running and none may be started, so after a
    // failure or a quit request the running ones are still collected.
    while (true) {
        while (!failed && !Application::quitRequested() && next < total && int(running.size()) < options.jobs) {
            int fds[2];
            if (::pipe(fds) != 0) {
                std::fprintf(stderr, "turret-derby: cannot start a worker: %s\n", std::strerror(errno));
                failed = true;
                break;
            }
            // A fork copies unwritten output buffers too; without these flushes the same text
            // could be printed by both parent and worker.
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = ::fork();
            if (pid < 0) {
                std::fprintf(stderr, "turret-derby: cannot start a worker: %s\n", std::strerror(errno));
                ::close(fds[0]);
                ::close(fds[1]);
                failed = true;
                break;
            }
            if (pid == 0) {
                ::close(fds[0]);
                // The worker inherits the read ends of the earlier workers' pipes. Left open here,
                // they would keep those pipes alive after the parent closes them, and a blocked
                // writer would not be stopped.
                for (const Worker& w : running) ::close(w.fd);
                const MatchRecord r = PlayOneMatch(world, gm, options.seed + uint64_t(next), options);
                const bool sent = WriteAll(fds[1], MatchRecordJson(r).dump());
                // The worker leaves without tearing the scene down: the parent still owns it.
                std::fflush(stderr);
                ::_exit(sent ? 0 : 1);
            }
            ::close(fds[1]);
            // The parent's write end is closed by now. If it stayed open, reading would never
            // reach the end of the data after the worker exits, and later workers would inherit it
            // as well.
            running.push_back({pid, fds[0], next, {}});
            ++next;
        }
        if (running.empty()) break;

        std::vector<pollfd> polls;
        // Built anew each round in the order of the running list, so polls[i] always belongs to
        // running[i].
        for (const Worker& w : running) polls.push_back({w.fd, POLLIN, 0});
        // Waits without a time limit; a worker that writes or exits wakes it. An interrupting
        // signal goes back to the top of the loop, where a quit request is checked.
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "turret-derby: waiting for the workers failed: %s\n", std::strerror(errno));
            failed = true;
        }
        // Goes from the back, because erasing an entry shifts only those behind it, which are
        // already handled; the indexes still to come keep matching polls.
        for (size_t i = running.size(); i-- > 0;) {
            // A hang-up also counts as ready: what is left in the pipe is read first, and only
            // then does a read return 0.
            if (!failed && !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = running[i];
            char buffer[65536];
            // After a failure nothing more is read and every worker is treated as ended, so finish
            // closes its pipe and waits for it.
            const ssize_t n = failed ? 0 : ::read(w.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                w.text.append(buffer, size_t(n));
                continue;
            }
            finish(w);
            running.erase(running.begin() + long(i));
        }
        // Prints only the unbroken run from the front. If matches 1 and 3 are in, only 1 is
        // printed; when 2 arrives, 2 and 3 follow together.
        while (printed < total && done[size_t(printed)]) {
            if (options.printLines) PrintLine(printed + 1, *done[size_t(printed)]);
            ++printed;
        }
    }
    std::vector<MatchRecord> records;
    for (auto& r : done) {
        // Stops at the first gap, so the records are always consecutive seeds from the first. If
        // match 3 of 5 gives no result, only the first two are returned, even if 4 and 5 came in.
        if (!r) break;
        records.push_back(std::move(*r));
    }
    return records;
}

}  // namespace

// Returns the records played so far even when something failed, so the caller has to look at the
// failed flag as well as the list. The flag may be null.
std::vector<MatchRecord> PlayHeadlessMatches(World& world, const MatchRunOptions& options, bool* failed) {
    if (failed) *failed = false;
    std::vector<MatchRecord> records;
    GameManager* gm = world.GetService<GameManager>();
    if (!gm) {
        Debug::LogError("the game scene has no match manager to play with");
        if (failed) *failed = true;
        return records;
    }
    if (!options.arena.empty()) {
        int style = 0;
        if (!ArenaStyleByName(options.arena, style)) {
            Debug::LogError(Concat("unknown arena '", options.arena, "'"));
            if (failed) *failed = true;
            return records;
        }
        // Holds for all matches of this call and is cleared at the end, so later games choose
        // their arena freely again.
        gm->fixedGameStyle = E_GameStyle(style);
    }
    auto& pilotHost = world.CreateGameObject("Autopilot");
    pilotHost.AddComponent<CarAutopilot>();
    // Keeps the driver alive if a scene is loaded between matches; the one host serves the whole
    // run and is destroyed below.
    DontDestroyOnLoad(&pilotHost);

    int warmup = 0;
    // These frames are counted in no match. They must come before the forks, so every worker
    // starts from the same settled state.
    StepSeconds(world, 1.0, warmup);  // pools load, the menu settles

    if (options.isolated) {
        // The parent's own world does not advance while the workers play. Match 3 of a run with
        // seed 1 therefore equals match 1 of a run with seed 3.
        bool workerFailed = false;
        records = PlayIsolated(world, *gm, options, workerFailed);
        if (failed) *failed = workerFailed;
    } else {
        // Here each match starts from the world the previous one left behind, so its seed alone
        // need not decide it.
        for (int i = 0; i < options.matches; ++i) {
            records.push_back(PlayOneMatch(world, *gm, options.seed + uint64_t(i), options));
            if (options.printLines) PrintLine(i + 1, records.back());
            if (Application::quitRequested()) break;
        }
    }
    Destroy(&pilotHost);
    gm->fixedGameStyle.reset();
    return records;
}

// Serves both the report and the worker pipe. A new field must be added here and in
// MatchRecordFromJson, or it is lost in isolated runs.
nlohmann::json MatchRecordJson(const MatchRecord& r) {
    nlohmann::json retargets = nlohmann::json::object();
    // The pairs become an object, so an id can appear only once and the ids come out sorted, not
    // in their original order.
    for (const auto& [id, count] : r.retargets) retargets[id] = count;
    return {{"seed", r.seed},
            {"arena", r.arena},
            {"simulated_seconds", r.simulatedSeconds},
            {"frames", r.frames},
            {"player_rank", r.playerRank},
            {"kills", r.kills},
            {"opponents_left", r.opponentsLeft},
            {"success", r.success},
            {"finished", r.finished},
            {"gold", r.gold},
            {"exp", r.exp},
            {"events", r.events},
            {"recovery_longest_seconds", r.recoveryLongest},
            {"recovery_total_seconds", r.recoveryTotal},
            {"recoveries", r.recoveries},
            {"recovery_rescues", r.recoveryRescues},
            {"retargets", retargets},
            {"shots_fired", r.shotsFired},
            {"shots_hit", r.shotsHit},
            {"damage_dealt", r.damageDealt},
            {"damage_healed", r.damageHealed},
            {"cars_left_arena", r.carsLeftArena},
            {"cars_put_back", r.carsPutBack},
            {"sudden_death_at", r.suddenDeathAt ? nlohmann::json(*r.suddenDeathAt) : nlohmann::json(nullptr)}};
}

// Any absent field or wrong type makes it return false, and the record may then be partly filled,
// so the caller must drop it. A number that is not finite is written as null and is therefore
// rejected here too.
bool MatchRecordFromJson(const nlohmann::json& j, MatchRecord& r) {
    try {
        r.seed = j.at("seed").get<uint64_t>();
        r.arena = j.at("arena").get<std::string>();
        r.simulatedSeconds = j.at("simulated_seconds").get<double>();
        r.frames = j.at("frames").get<int>();
        r.playerRank = j.at("player_rank").get<int>();
        r.kills = j.at("kills").get<int>();
        r.opponentsLeft = j.at("opponents_left").get<int>();
        r.success = j.at("success").get<bool>();
        r.finished = j.at("finished").get<bool>();
        r.gold = j.at("gold").get<int>();
        r.exp = j.at("exp").get<int>();
        r.events = j.at("events").get<std::vector<std::string>>();
        r.recoveryLongest = j.at("recovery_longest_seconds").get<double>();
        r.recoveryTotal = j.at("recovery_total_seconds").get<double>();
        r.recoveries = j.at("recoveries").get<int>();
        r.recoveryRescues = j.at("recovery_rescues").get<int>();
        // Emptied first because the loop appends; the other fields are simply overwritten.
        r.retargets.clear();
        for (const auto& [id, count] : j.at("retargets").items()) r.retargets.emplace_back(id, count.get<int>());
        r.shotsFired = j.at("shots_fired").get<int>();
        r.shotsHit = j.at("shots_hit").get<int>();
        r.damageDealt = j.at("damage_dealt").get<double>();
        r.damageHealed = j.at("damage_healed").get<double>();
        r.carsLeftArena = j.at("cars_left_arena").get<int>();
        r.carsPutBack = j.at("cars_put_back").get<int>();
        const nlohmann::json& sd = j.at("sudden_death_at");
        r.suddenDeathAt = sd.is_null() ? std::nullopt : std::optional<double>(sd.get<double>());
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

namespace {

// Nearest-rank percentile of sorted values: the smallest value with at least p of them at or
// below it.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    // For 5 values, p = 0.5 gives 2.5, rounded up to rank 3, the middle value; p = 0.9 gives 4.5,
    // rank 5, the largest. The clamp keeps p = 0 at the first value.
    size_t rank = size_t(std::ceil(p * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Used for the whole run and for each arena. It takes pointers to avoid copying records, so these
// must outlive the call. An empty list gives zeros.
nlohmann::json LengthSummary(const std::vector<const MatchRecord*>& records) {
    std::vector<double> lengths;
    int wins = 0, over180 = 0, capped = 0;
    for (const MatchRecord* r : records) {
        lengths.push_back(r->simulatedSeconds);
        wins += r->success;
        // Exactly 180 seconds is not over. Matches stopped at the cap are part of the lengths too,
        // so they pull the percentiles towards the cap.
        over180 += r->simulatedSeconds > 180.0;
        capped += !r->finished;
    }
    std::sort(lengths.begin(), lengths.end());
    return {{"matches", records.size()},
            {"length_median_seconds", Percentile(lengths, 0.5)},
            {"length_p90_seconds", Percentile(lengths, 0.9)},
            {"length_max_seconds", lengths.empty() ? 0.0 : lengths.back()},
            {"over_180_seconds", over180},
            {"capped", capped},
            {"win_rate", records.empty() ? 0.0 : double(wins) / double(records.size())}};
}

}  // namespace

nlohmann::json MatchSummaryJson(const std::vector<MatchRecord>& records) {
    std::vector<const MatchRecord*> all;
    for (const MatchRecord& r : records) all.push_back(&r);
    nlohmann::json summary = LengthSummary(all);
    std::vector<int> ranks(10, 0);
    double longestRecovery = 0.0;
    int leftArena = 0, putBack = 0, suddenDeaths = 0, recoveries = 0, rescues = 0;
    for (const MatchRecord& r : records) {
        putBack += r.carsPutBack;
        recoveries += r.recoveries;
        rescues += r.recoveryRescues;
        // Rank 1 goes to index 0 and rank 10 to index 9. A rank outside that range is left out, so
        // the histogram may add up to less than the number of matches.
        if (r.playerRank >= 1 && r.playerRank <= 10) ++ranks[size_t(r.playerRank - 1)];
        // The longest recovery is a maximum over the matches, while the other recovery figures are
        // sums.
        longestRecovery = std::max(longestRecovery, r.recoveryLongest);
        leftArena += r.carsLeftArena;
        suddenDeaths += r.suddenDeathAt.has_value();
    }
    summary["rank_histogram"] = ranks;
    summary["recovery_longest_seconds"] = longestRecovery;
    summary["recoveries"] = recoveries;
    summary["recovery_rescues"] = rescues;
    summary["cars_left_arena"] = leftArena;
    summary["cars_put_back"] = putBack;
    summary["sudden_death_matches"] = suddenDeaths;
    nlohmann::json arenas = nlohmann::json::object();
    for (int style = 0; style < 3; ++style) {
        const char* name = ArenaName(E_GameStyle(style));
        std::vector<const MatchRecord*> some;
        for (const MatchRecord& r : records)
            if (r.arena == name) some.push_back(&r);
        // An arena without matches gets no entry, so readers of the report must not expect all
        // three.
        if (!some.empty()) arenas[name] = LengthSummary(some);
    }
    summary["arenas"] = arenas;
    return summary;
}

// Returns 0 when everything was played, 2 for an unknown arena name and 1 for any other failure.
int RunHeadlessMatches(World& world, const CommandLine& options) {
    // A simulation plays on a fresh in-memory profile unless a profile folder was named, and never
    // writes to the player's event journal.
    int style = 0;
    // Checked before services are replaced and the scene is loaded, so a mistyped name fails right
    // away.
    if (!options.arena.empty() && !ArenaStyleByName(options.arena, style)) {
        std::fprintf(stderr, "turret-derby: --arena '%s' is not an arena (grass, snow or desert)\n", options.arena.c_str());
        return 2;
    }
    auto& services = platform::Services::Current();
    if (options.profile.empty()) services.preferences = std::make_unique<platform::MemoryPreferenceStore>();
    gEventLog = std::make_shared<EventLog>();
    services.analytics = std::make_unique<SimAnalytics>(gEventLog);
    services.attribution = std::make_unique<SimAttribution>(gEventLog);
    services.social = std::make_unique<SimSocial>();

    // The scene is built and settled the same way whatever the run's seed, so a match played
    // from it depends on its own seed only.
    Random::InitState(kSceneSeed);
    if (!SceneManager::LoadScene("game")) return 1;

    MatchRunOptions run;
    run.matches = options.matches;
    run.seed = options.seed.value_or(1);
    run.arena = options.arena;
    // Changes made in a forked worker end with it. With a named profile the matches therefore
    // share this process, and what one changes carries over to the next.
    run.isolated = options.profile.empty();
    run.jobs = options.jobs;
    auto wallStart = std::chrono::steady_clock::now();
    bool failed = false;
    std::vector<MatchRecord> records = PlayHeadlessMatches(world, run, &failed);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Only this reference is dropped; the services still hold the log, so events arriving later
    // have somewhere to go.
    gEventLog.reset();
    if (records.empty()) return 1;

    double simulated = 0.0;
    nlohmann::json matches = nlohmann::json::array();
    for (const MatchRecord& r : records) {
        simulated += r.simulatedSeconds;
        matches.push_back(MatchRecordJson(r));
    }
    // Wall time covers the warm-up and all workers together, so running several jobs at once
    // raises the ratio.
    double ratio = wall > 0.0 ? simulated / wall : 0.0;
    std::printf("%zu match%s, %.0f s simulated in %.2f s: %.0f times real time\n", records.size(),
                records.size() == 1 ? "" : "es", simulated, wall, ratio);
    if (!options.report.empty()) {
        nlohmann::json report = {{"matches", matches}, {"summary", MatchSummaryJson(records)}, {"speed_ratio", ratio}};
        std::string problem;
        if (!WriteWholeFile(options.report, report.dump(2) + "\n", problem)) {
            std::fprintf(stderr, "turret-derby: cannot write the report to '%s': %s\n", options.report.c_str(),
                         problem.c_str());
            return 1;
        }
    }
    // A run that failed part of the way still prints and writes the matches it has, but its exit
    // code tells a script that the set is not complete.
    return failed ? 1 : 0;
}

}  // namespace td

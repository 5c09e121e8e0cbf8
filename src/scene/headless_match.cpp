#include "scene/headless_match.h"

#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/core/file_write.h"
#include "engine/core/engine.h"
#include "match/game_manager.h"
#include "progress/match_settlement.h"
#include "platform/memory_preference_store.h"
#include "platform/services.h"
#include "match/car_autopilot.h"
#include "vehicles/car_controller.h"

namespace td {

namespace {

constexpr float kFrame = Application::kHeadlessFrameTime;

// In-memory outside services for simulated matches: they remember the event keys in order and
// write nothing, so a simulation never touches a player's event journal.
struct EventLog {
    std::vector<std::string> keys;
};

class SimAnalytics : public platform::AnalyticsService {
public:
    explicit SimAnalytics(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void CheckAndFixDependenciesAsync(std::function<void(platform::DependencyStatus)> done) override {
        pending_.push_back(std::move(done));
    }
    void DispatchCompletions() override {
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& done : pending) done(platform::DependencyStatus::Available);
    }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void SetUserProperty(const std::string&, const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void SetSessionTimeoutDuration(std::chrono::seconds) override {}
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
        initialized_ = true;
        if (onInitialized) onInitialized();
    }
    void ActivateApp() override {}

private:
    bool initialized_ = false;
};

std::shared_ptr<EventLog> gEventLog;

const char* ArenaName(E_GameStyle style) {
    switch (style) {
        case E_GameStyle::StyleGrass: return "grass";
        case E_GameStyle::StyleSnow: return "snow";
        case E_GameStyle::StyleDesert: return "desert";
    }
    return "unknown";
}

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
    double end = Time::time + seconds - 1e-6;
    while (Time::time < end) {
        world.Step(kFrame);
        ++frames;
    }
}

}  // namespace

bool ArenaStyleByName(const std::string& name, int& style) {
    for (int s = 0; s < 3; ++s)
        if (name == ArenaName(E_GameStyle(s))) {
            style = s;
            return true;
        }
    return false;
}

std::vector<MatchRecord> PlayHeadlessMatches(World& world, const MatchRunOptions& options) {
    std::vector<MatchRecord> records;
    GameManager* gm = GameManager::Instance;
    if (!gm) {
        Debug::LogError("the game scene has no match manager to play with");
        return records;
    }
    if (!options.arena.empty()) {
        int style = 0;
        if (!ArenaStyleByName(options.arena, style)) {
            Debug::LogError(Concat("unknown arena '", options.arena, "'"));
            return records;
        }
        gm->fixedGameStyle = E_GameStyle(style);
    }
    auto& pilotHost = world.CreateGameObject("Autopilot");
    pilotHost.AddComponent<CarAutopilot>();
    DontDestroyOnLoad(&pilotHost);

    int warmup = 0;
    StepSeconds(world, 1.0, warmup);  // pools load, the menu settles

    for (int i = 0; i < options.matches; ++i) {
        MatchRecord r;
        r.seed = options.seed + uint64_t(i);
        Random::InitState(r.seed);
        size_t firstEvent = gEventLog ? gEventLog->keys.size() : 0;
        int resultsBefore = gm->resultsShown();
        double started = Time::time;
        int frames = 0;

        gm->StartNewGame();
        r.arena = ArenaName(gm->gameStyle);
        r.finished = StepUntil(world, [&] { return gm->resultsShown() > resultsBefore; }, options.maxMatchSeconds, frames);

        for (const GameCarData& car : gm->carsInGame)
            if (car.gameCarId != "000" && car.controller && !car.controller->isDead) ++r.opponentsLeft;
        if (r.finished) {
            // What the match paid, as the match manager settled it.
            const MatchSettlement& paid = gm->settlement();
            r.kills = paid.kills;
            r.playerRank = paid.rank;
            r.success = paid.success;
            r.exp = paid.expGained;
            r.gold = paid.gold;
        } else {
            // Stopped at the time cap: nothing was settled, the match state says where it stood.
            const GameCarData* player = gm->GetGameCarDataByID("000");
            r.kills = player ? player->killNum : 0;
            r.playerRank = gm->playerInGameRank;
        }
        r.simulatedSeconds = Time::time - started;

        // Look at the result for a moment, then back to the menu.
        StepSeconds(world, 1.0, frames);
        gm->GameReset();
        StepSeconds(world, 0.5, frames);
        r.frames = frames;
        if (gEventLog) r.events.assign(gEventLog->keys.begin() + long(firstEvent), gEventLog->keys.end());

        if (options.printLines) {
            std::printf("match %d: seed %llu, %s arena, rank %d of 10, %d kill%s, %d opponent%s left, %s, +%d gold, %.1f s simulated%s\n",
                        i + 1, static_cast<unsigned long long>(r.seed), r.arena.c_str(), r.playerRank, r.kills,
                        r.kills == 1 ? "" : "s", r.opponentsLeft, r.opponentsLeft == 1 ? "" : "s", r.success ? "won" : "lost", r.gold, r.simulatedSeconds,
                        r.finished ? "" : " (stopped at the time cap)");
            std::fflush(stdout);
        }
        records.push_back(std::move(r));
        if (Application::quitRequested()) break;
    }
    Destroy(&pilotHost);
    gm->fixedGameStyle.reset();
    return records;
}

int RunHeadlessMatches(World& world, const CommandLine& options) {
    // A simulation plays on a fresh in-memory profile unless a profile folder was named, and never
    // writes to the player's event journal.
    int style = 0;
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

    if (!SceneManager::LoadScene("game")) return 1;

    MatchRunOptions run;
    run.matches = options.matches;
    run.seed = options.seed.value_or(1);
    run.arena = options.arena;
    auto wallStart = std::chrono::steady_clock::now();
    std::vector<MatchRecord> records = PlayHeadlessMatches(world, run);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    gEventLog.reset();
    if (records.empty()) return 1;

    double simulated = 0.0;
    nlohmann::json matches = nlohmann::json::array();
    for (const MatchRecord& r : records) {
        simulated += r.simulatedSeconds;
        matches.push_back({{"seed", r.seed},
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
                           {"events", r.events}});
    }
    double ratio = wall > 0.0 ? simulated / wall : 0.0;
    std::printf("%zu match%s, %.0f s simulated in %.2f s: %.0f times real time\n", records.size(),
                records.size() == 1 ? "" : "es", simulated, wall, ratio);
    if (!options.report.empty()) {
        nlohmann::json report = {{"matches", matches}, {"speed_ratio", ratio}};
        std::string problem;
        if (!WriteWholeFile(options.report, report.dump(2) + "\n", problem)) {
            std::fprintf(stderr, "turret-derby: cannot write the report to '%s': %s\n", options.report.c_str(),
                         problem.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace td

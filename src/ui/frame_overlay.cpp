/*
 * Two components that run once a frame. One averages unscaled frame times into a label about twice
 * a second, the other gathers frame times until it can settle the Auto quality level. Both read
 * the shared Options on each Update, so a change made elsewhere is picked up on the next frame,
 * and both store their outcome there.
 */
#include "ui/frame_overlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_system.h"
#include "progress/player_options.h"

namespace td {

std::string FrameTimeOverlay::Text(float fps, float frameMs, int draws) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms  %d draws", double(fps), double(frameMs), draws);
    return buf;
}

void FrameTimeOverlay::Update() {
    if (Input::GetKeyDown(SDL_SCANCODE_F3)) Options::SetFrameOverlay(!Options::Current().frameOverlay);
    UILabel* l = label.get();
    if (!l) return;
    const bool on = Options::Current().frameOverlay;
    // Acts once per change of the option. Restarting the counters keeps a half-filled window from
    // before the label was hidden out of the first new average.
    if (on != shown_) {
        shown_ = on;
        l->gameObject().SetActive(on);
        elapsed_ = 0.f;
        frames_ = 0;
        if (on) l->text = "…";
    }
    if (!on) return;
    // Averages over half a second read steadily; single frames flicker too fast to read.
    elapsed_ += Time::unscaledDeltaTime;
    ++frames_;
    if (elapsed_ < 0.5f) return;
    World& w = gameObject().world();
    int draws = 0;
    if (const Renderer* r = w.GetSystem<Renderer>()) draws += r->drawCalls();
    if (const UISystem* ui = UISystem::Find(w)) draws += ui->lastDrawCalls();
    const float ms = elapsed_ * 1000.f / float(frames_);
    l->text = Text(float(frames_) / elapsed_, ms, draws);
    elapsed_ = 0.f;
    frames_ = 0;
}

int AutoQualityProbe::Pick(std::vector<float> t) {
    if (t.empty()) return int(QualityLevel::High);
    // The median shrugs off a few hitches where a mean would not. With four samples it takes index
    // 2, the third smallest: 0.020 s there is 20 ms, which picks High.
    std::nth_element(t.begin(), t.begin() + long(t.size() / 2), t.end());
    const float ms = t[t.size() / 2] * 1000.f;
    if (ms <= kHighMs) return int(QualityLevel::High);
    if (ms <= kMediumMs) return int(QualityLevel::Medium);
    return int(QualityLevel::Low);
}

void AutoQualityProbe::Update() {
    const PlayerOptions& o = Options::Current();
    // Only Auto with nothing measured yet, and only where frames are really drawn.
    if (o.quality != QualityChoice::Auto || o.autoPicked || !gameObject().world().drawing()) {
        // An interruption discards the partial samples, and the settling time has to pass again
        // before measuring resumes.
        clock_ = 0.f;
        times_.clear();
        return;
    }
    const float dt = Time::unscaledDeltaTime;
    clock_ += dt;
    if (clock_ <= kSettle) return;
    times_.push_back(dt);
    if (clock_ < kSettle + kMeasure) return;
    Options::SetAutoPicked(QualityLevel(Pick(times_)));
    times_.clear();
}

}  // namespace td

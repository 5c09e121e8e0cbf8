#include "ui/gold_counter.h"

#include <cstdlib>
#include <string>

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_tweener.h"
#include "progress/data_manager.h"
#include "services/sound_manager.h"

namespace td {

void GoldCounter::Wire() { sound_.Take(*this); }

void GoldCounter::Awake() {
    changes_ = DataManager::goldChangeShown.Connect([this](int from) { CountFrom(from); });
}

void GoldCounter::Start() { CountFrom(DataManager::Gold()); }

void GoldCounter::OnDestroy() { DataManager::goldChangeShown.Disconnect(changes_); }

void GoldCounter::Show(int value) {
    shown_ = value;
    if (auto* label = GetComponent<UILabel>()) label->SetText(std::to_string(value));
}

void GoldCounter::CountFrom(int from) {
    if (countUp_) StopCoroutine(countUp_);
    countUp_ = 0;
    Show(from);
    // The count runs to what was really stored, so a balance at its ceiling never overflows.
    const int add = DataManager::Gold() - from;
    if (std::abs(add) <= 5)
        Show(DataManager::Gold());
    else
        countUp_ = StartCoroutine(CountUp(from, add));
    if (auto* pulse = GetComponent<TweenScale>()) {
        pulse->SetEnabled(true);
        pulse->ResetToBeginning();
    }
}

Routine GoldCounter::CountUp(int from, int add) {
    int step = add / 40;
    if (std::abs(step) < 1) step = 1;
    // The 0.8 s budget in hundredths, so it allows exactly 41 steps of 0.02 s.
    int budget = 80;
    int count = from;
    int ticks = 0;
    // Steps of 0.02 s of game time: a frame longer than that takes every step it covers, so the
    // count takes its 0.8 s at any frame rate instead of one step per frame.
    const double start = Time::time;
    while (budget >= 0 && count < from + add) {
        const int due = 1 + int((Time::time - start) / 0.02 + 1e-6);
        bool tick = false;
        for (; ticks < due && budget >= 0 && count < from + add; ++ticks) {
            count += step;
            budget -= 2;
            // A coin tick every fourth step (0.08 s) rather than a buzz at every one.
            tick |= ticks % 4 == 0;
        }
        Show(count);
        if (tick) sound_->Play(&SoundManager::coinCountSound);
        co_await WaitForSeconds(0.02f);
    }
    Show(DataManager::Gold());
    countUp_ = 0;
}

}  // namespace td

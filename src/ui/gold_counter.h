// The gold counter on the screen canvas: shows the stored balance and, when an action asks it
// to, counts up (or down) to it from the balance before, with a pulse and the coin tick.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class SoundManager;
class UILabel;

class GoldCounter : public Behaviour {
public:
    void Wire() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Counts from `from` to the stored balance: at once for a change of 5 or less, else in
    // 0.8 s of game time; either way the number pulses.
    void CountFrom(int from);
    // What the counter shows now (the label's text when it has one).
    int shown() const { return shown_; }

private:
    void Show(int value);
    Routine CountUp(int from, int add);

    Required<SoundManager> sound_;
    SignalConnection changes_ = 0;
    RoutineHandle countUp_ = 0;
    int shown_ = 0;
};

}  // namespace td

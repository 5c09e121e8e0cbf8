/*
 * Runs the rows of the options screens: sliders, page tabs, value texts and on/off indicators. A
 * slider press or drag goes through the preview callback, while the release or a step button goes
 * through commit and then the sample. OptionPages polls the value callbacks and writes to widgets
 * only on a difference, and a held slider ignores the poll until it is let go.
 */
#include "ui/option_rows.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_library.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_system.h"
#include "engine/core/log.h"
#include "services/sound_manager.h"

namespace td {

namespace {

// Rounds to the nearest multiple of 5: 47 gives 9.4, then 9 and 45, while 48 gives 9.6, then 10
// and 50.
int Snap(float percent) {
    const int step = 5;
    return std::clamp(int(std::lround(percent / float(step))) * step, 0, 100);
}

void SetText(UILabel* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

}  // namespace

void OptionSlider::Show(int percent) {
    if (percent == shown_) return;
    shown_ = percent;
    if (UISlider* b = bar.get()) b->SetValue(float(percent) / 100.f);
    SetText(valueLabel.get(), Concat(percent, " %"));
}

void OptionSlider::Refresh() {
    if (!held_ && read) Show(read());
}

void OptionSlider::Step(int direction) {
    if (!read) return;
    // A direction of 0 counts as up; from 98 a step up gives 103, clamped to 100.
    const int v = std::clamp(read() + (direction >= 0 ? 5 : -5), 0, 100);
    if (commit) commit(v);
    Show(v);
    if (sample) sample();
}

void OptionSlider::OnUIPress(bool pressed) {
    if (pressed) {
        held_ = true;
        Vector2 local{0.f};
        UISystem* ui = UISystem::Find(gameObject().world());
        const bool at = ui && ui->PointerLocal(gameObject(), local);
        // local.x runs from the bar's centre: 50 on a track of 200 gives 0.25 + 0.5, so 75
        // percent. Without a pointer position the press starts from the current value.
        dragPercent_ = at ? (local.x / trackWidth + 0.5f) * 100.f : float(read ? read() : 0);
        dragPercent_ = std::clamp(dragPercent_, 0.f, 100.f);
        previewed_ = Snap(dragPercent_);
        if (preview) preview(previewed_);
        Show(previewed_);
        return;
    }
    if (!held_) return;
    held_ = false;
    if (commit) commit(Snap(dragPercent_));
    Show(Snap(dragPercent_));
    if (sample) sample();
}

void OptionSlider::OnUIDrag(Vector2 delta) {
    if (!held_) return;
    // The unsnapped position is accumulated so that small moves add up: on a track of 200, two
    // drags of 3 units from 50 give 51.5 (shows 50), then 53 (shows 55).
    dragPercent_ = std::clamp(dragPercent_ + delta.x / trackWidth * 100.f, 0.f, 100.f);
    const int v = Snap(dragPercent_);
    if (v == previewed_) return;
    previewed_ = v;
    if (preview) preview(v);
    Show(v);
}

void OptionPages::Select(size_t index) {
    if (index >= tabs.size()) return;
    selected_ = index;
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (GameObject* page = tabs[i].page.get()) page->SetActive(i == index);
        if (UIButton* b = tabs[i].button.get()) b->SetNormalSprite(i == index ? "button_green" : "button_blue");
    }
}

void OptionPages::Start() {
    Select(selected_);
    Refresh();
}

void OptionPages::Refresh() {
    for (auto& s : sliders)
        if (OptionSlider* slider = s.get()) slider->Refresh();
    for (Text& t : texts)
        if (t.value) SetText(t.label.get(), t.value());
    for (Flag& f : flags)
        if (GameObject* on = f.on.get())
            if (f.value && on->activeSelf() != f.value()) on->SetActive(f.value());
}

void PlayEffectsSample(GameObject& from) {
    AudioSource* source = from.GetComponent<AudioSource>();
    // The source is made on the first sample and found again by later ones.
    if (!source) {
        source = &from.AddComponent<AudioSource>();
        source->group = SoundGroup::Effects;
    }
    source->PlayOneShot(SoundLibrary::Get("shot_cannon"), 0.8f);
}

void PlayInterfaceSample(GameObject& from) {
    if (SoundManager* sounds = from.world().GetService<SoundManager>()) sounds->Play(&SoundManager::buttonClickSound);
}

}  // namespace td

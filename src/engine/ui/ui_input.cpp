/*
 * Holds the text of a one-line field and mirrors it into a label. Edits pass through cleaning,
 * filtering and the length limit, then through Changed, which redraws the label before telling
 * listeners. Focus is owned by the UISystem: SetSelected only asks for it, and OnFocusChanged is
 * where the field records the answer.
 */
#include "engine/ui/ui_input.h"

#include <SDL.h>

#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace td {

namespace {
std::function<std::string()> gClipboard;
TD_STATIC_RESET([] { gClipboard = nullptr; });

std::string ReadClipboard() {
    // The custom reader wins, so pasting works without a window; SDL is asked only once its video
    // part is running. SDL's string must be released with SDL_free.
    if (gClipboard) return gClipboard();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return {};
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
}
}  // namespace

void UIInput::SetClipboardReader(std::function<std::string()> reader) { gClipboard = std::move(reader); }

void UIInput::Awake() {
    if (!label) label = Ref<UILabel>(GetComponentInChildren<UILabel>(true));
    Refresh();
}

void UIInput::SetValue(std::string text) {
    allSelected_ = false;
    std::string clean = utf8::Sanitize(text);
    if (characterLimit > 0) clean = utf8::Truncate(clean, size_t(characterLimit));
    // Setting the same text again runs no onChange, so a listener may write the value back without
    // looping.
    if (clean == value_) return;
    value_ = std::move(clean);
    Changed();
}

void UIInput::SelectAll() {
    allSelected_ = true;
    Refresh();
}

void UIInput::Insert(std::string_view utf8text) {
    std::string add = Filter(utf8::Sanitize(utf8text));
    // Returns before the selection is touched: a paste refused in full leaves the selected text
    // alone.
    if (add.empty()) return;
    if (std::exchange(allSelected_, false)) value_.clear();
    if (characterLimit > 0) {
        size_t have = utf8::Length(value_);
        if (have >= size_t(characterLimit)) return;
        // With a limit of 16 and 14 characters held, a paste of 5 adds 2.
        add = utf8::Truncate(add, size_t(characterLimit) - have);
    }
    value_ += add;
    Changed();
}

std::string UIInput::Filter(const std::string& text) {
    std::string kept;
    bool refused = false;
    size_t i = 0;
    uint32_t cp = 0;
    while (i < text.size()) {
        const size_t start = i;
        if (!utf8::Next(text, i, cp)) break;
        if (cp >= 0xFE00 && cp <= 0xFE0F) continue;
        if (acceptCharacter && !acceptCharacter(cp)) {
            refused = true;
            continue;
        }
        kept.append(text, start, i - start);
    }
    if (refused) {
        auto callbacks = onRefused;
        for (auto& fn : callbacks)
            if (fn) fn();
    }
    return kept;
}

void UIInput::Backspace() {
    if (value_.empty()) return;
    if (std::exchange(allSelected_, false))
        value_.clear();
    else
        utf8::PopBack(value_);
    Changed();
}

void UIInput::Paste() { Insert(ReadClipboard()); }

void UIInput::Submit() {
    // A copy, so a callback may change the list; `self` notices when a callback destroys the
    // field, and nothing of it is touched after that.
    auto callbacks = onSubmit;
    Ref<Behaviour> self(this);
    for (auto& fn : callbacks) {
        if (fn) fn();
        if (!self) return;
    }
    SetSelected(false);
}

void UIInput::Changed() {
    caretStart_ = Time::time;
    Refresh();
    auto callbacks = onChange;
    for (auto& fn : callbacks)
        if (fn) fn();
}

void UIInput::SetSelected(bool selected) {
    UISystem& ui = UISystem::Get(gameObject().world());
    if (selected)
        ui.SetFocus(this);
    else if (ui.focusedInput() == this)
        ui.SetFocus(nullptr);
}

void UIInput::OnFocusChanged(bool focused) {
    selected_ = focused;
    if (!focused) allSelected_ = false;
    caretStart_ = Time::time;
    // Only a real window has a keyboard to show.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (focused)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    Refresh();
}

void UIInput::OnDisable() {
    if (selected_) SetSelected(false);
}

void UIInput::Refresh() {
    UILabel* l = label.get();
    if (!l) return;
    if (value_.empty() && !selected_) {
        l->text = defaultText;
        l->color = placeholderColor.WithAlpha(l->color.a);
        return;
    }
    l->color = (allSelected() && selected_ ? selectedTextColor : activeTextColor).WithAlpha(l->color.a);
    // The caret shows for the first 0.55 of each second since the last edit or focus change: on at
    // 2.2 s, off at 2.7 s.
    bool caretOn = selected_ && std::fmod(Time::time - caretStart_, 1.0) < 0.55;
    // A thin space keeps the text from jumping while the caret blinks off.
    l->text = value_ + (selected_ ? (caretOn ? "|" : "\u2009") : "");
}

// Runs each frame to blink the caret and pick up fields changed directly.
void UIInput::LateUpdate() { Refresh(); }

}  // namespace td

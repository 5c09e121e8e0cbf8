// A one-line text field. Tapping it focuses it (SDL text input starts, so phones show their
// keyboard); typed text is UTF-8 and is kept well-formed, backspace removes one whole character,
// the limit counts characters, paste reads the clipboard, Enter submits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_widget.h"

namespace td {

class UILabel;

class UIInput : public Behaviour, public UIEventReceiver {
public:
    Ref<UILabel> label;        // shows the value, or the placeholder when empty
    std::string defaultText;   // the placeholder
    int characterLimit = 0;    // characters (code points); 0 = no limit
    Color activeTextColor{0.11f, 0.16f, 0.29f, 1.f};
    Color placeholderColor{0.5f, 0.55f, 0.62f, 1.f};
    std::vector<std::function<void()>> onSubmit;
    std::vector<std::function<void()>> onChange;
    // Characters the field may hold (any when not set). Typed or pasted characters it refuses
    // are left out, and onRefused runs once for that edit. Variation selectors are always left
    // out without a word: they only ask for a look (emoji or text) that labels do not draw.
    std::function<bool(uint32_t codePoint)> acceptCharacter;
    std::vector<std::function<void()>> onRefused;

    const std::string& value() const { return value_; }
    // Replaces the text (cleaned and cut to the limit).
    void SetValue(std::string text);
    // The whole text selected, as a field opened on a value to edit shows it: the first typed
    // character replaces it, Backspace clears it, Return keeps it. Any edit ends the selection.
    void SelectAll();
    bool allSelected() const { return allSelected_ && !value_.empty(); }
    Color selectedTextColor{0.1f, 0.45f, 0.95f, 1.f};
    bool isSelected() const { return selected_; }
    void SetSelected(bool selected);

    // Editing, as the keyboard drives it.
    void Insert(std::string_view utf8);
    void Backspace();
    void Paste();
    void Submit();

    // Where pasted text comes from; the SDL clipboard when not set.
    static void SetClipboardReader(std::function<std::string()> reader);

    void OnFocusChanged(bool focused);
    void OnUIClick() override {}
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    // `text` without the characters the field does not take.
    std::string Filter(const std::string& text);
    void Changed();
    void Refresh();
    std::string value_;
    bool selected_ = false;
    bool allSelected_ = false;
    double caretStart_ = 0.0;
};

}  // namespace td

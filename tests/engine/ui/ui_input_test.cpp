// Text editing: UTF-8 characters stay whole, the limit counts characters, typing reaches only a
// focused field.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/utf8.h"
#include "ui_fixture.h"

namespace td::testing {
namespace {

// Drives one text field in two ways: some tests call its editing methods directly, which works
// without focus, while others queue text and keys on the UI system and step a frame, which
// delivers them only to a selected field. SetUp rebuilds the field, its label and the world for
// each test, but the tables of cases reuse one field, so each case first sets the value it starts
// from. The last test checks the UTF-8 helpers alone, with no world.
class TextInputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // 400 × 80 around the canvas centre, so a tap at (0, 0) lands on the field and one at
        // (500, 300) misses it.
        UISprite& bg = Sprite("field", {0.f, 0.f}, {400.f, 80.f});
        GameObject& labelGo = Make("text", &bg.transform());
        label = &labelGo.AddComponent<UILabel>();
        label->SetDimensions(380.f, 60.f);
        input = &bg.gameObject().AddComponent<UIInput>();
        input->label = Ref<UILabel>(label);
        input->defaultText = "Player";
    }
    UILabel* label = nullptr;
    UIInput* input = nullptr;
};

TEST_F(TextInputTest, EditingKeepsCharactersWholeAndCountsThemForTheLimit) {
    struct Case {
        const char* what;
        int limit;
        const char* typed;
        int backspaces;
        const char* expected;
    };
    // "héllo" is 5 characters in 6 bytes, so a limit counted in bytes would stop at "héll". The
    // literal with the broken bytes is split before "c" because a hex escape would otherwise take
    // that letter as another digit.
    const Case cases[] = {
        {"accented letters fit the limit by character", 5, "h\xc3\xa9llo w\xc3\xb6rld", 0, "h\xc3\xa9llo"},
        {"backspace removes a two-byte letter", 0, "a\xc3\xb1", 1, "a"},
        {"backspace removes a three-byte letter", 0, "\xe6\x97\xa5\xe6\x9c\xac", 1, "\xe6\x97\xa5"},
        {"backspace removes a four-byte emoji", 0, "a\xf0\x9f\x98\x80", 1, "a"},
        {"limit of three CJK characters", 3, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9ex", 0,
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {"broken bytes and control characters are dropped", 0, "ab\xff\xc3\n\x01" "c", 0, "abc"},
        {"backspace on empty stays empty", 0, "", 2, ""},
        {"full field takes nothing more", 2, "abc", 1, "a"},
    };
    for (const Case& c : cases) {
        input->SetValue("");
        input->characterLimit = c.limit;
        input->Insert(c.typed);
        for (int i = 0; i < c.backspaces; ++i) input->Backspace();
        EXPECT_EQ(input->value(), c.expected) << c.what;
        // A limit of 0 means no limit, so those cases compare 0 with 0 and rest on the value check
        // above.
        EXPECT_LE(c.limit > 0 ? utf8::Length(input->value()) : 0u, size_t(c.limit)) << c.what;
    }
}

// A field opened on a value to edit (the player's name) has it all selected: the first key
// replaces it, Backspace clears it, confirming keeps it.
TEST_F(TextInputTest, AllSelectedTheFirstEditReplacesTheText) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* expected;
    };
    const Case cases[] = {
        {"typing replaces", [&] { input->Insert("Z"); input->Insert("oe"); }, "Zoe"},
        {"backspace clears, then types", [&] { input->Backspace(); input->Insert("A"); }, "A"},
        {"confirming keeps", [&] { input->Submit(); }, "Ace"},
        {"a refused character changes nothing", [&] {
             // The filter sees one code point at a time. A refused one must leave the selected
             // text alone, so the replacing may happen only once a character is accepted.
             input->acceptCharacter = [](uint32_t cp) { return cp != '#'; };
             input->Insert("#");
             input->acceptCharacter = nullptr;
         }, "Ace"},
    };
    for (const Case& c : cases) {
        input->SetValue("Ace");
        input->SelectAll();
        // The selection is made before the field gains focus and has to survive it.
        input->SetSelected(true);
        EXPECT_TRUE(input->allSelected()) << c.what;
        c.edit();
        EXPECT_EQ(input->value(), c.expected) << c.what;
        input->SetSelected(false);
        EXPECT_FALSE(input->allSelected()) << "leaving the field ends the selection: " << c.what;
    }
}

TEST_F(TextInputTest, TypingReachesTheFieldOnlyWhileFocused) {
    // Text queued with no field selected is dropped, not saved: the exact value after the tap
    // below would otherwise begin with "nope".
    UISystem::QueueText("nope");
    hw().StepFrame();
    EXPECT_EQ(input->value(), "");
    EXPECT_EQ(label->text, "Player") << "the placeholder shows while empty";

    Tap({0.f, 0.f});
    EXPECT_TRUE(input->isSelected());
    UISystem::QueueText("J\xc3\xbcrgen");
    // Both are handled in the same frame, text first: "Jürgen" goes in, then its "n" comes off.
    // The other order would leave the whole name.
    UISystem::QueueKey(UIKey::Backspace);
    hw().StepFrame();
    EXPECT_EQ(input->value(), "J\xc3\xbcrge");

    int submitted = 0;
    input->onSubmit.push_back([&] { ++submitted; });
    UISystem::QueueKey(UIKey::Enter);
    hw().StepFrame();
    EXPECT_EQ(submitted, 1);
    EXPECT_FALSE(input->isSelected());
    EXPECT_EQ(label->text, "J\xc3\xbcrge");

    // Enter let go of the field, so it is selected again to give the next tap something to end.
    Tap({0.f, 0.f});
    Tap({500.f, 300.f});  // tapping elsewhere lets go of the field
    EXPECT_FALSE(input->isSelected());
}

TEST_F(TextInputTest, PasteReadsTheClipboardWithinTheLimit) {
    UIInput::SetClipboardReader([] { return std::string("Speedy\nMcRacer"); });
    input->characterLimit = 10;
    input->Insert("Mr ");
    input->Paste();
    // "Mr " takes 3 of the 10 characters; "Speedy" brings it to 9, the line break is dropped
    // without counting, and "M" fills the last place.
    EXPECT_EQ(input->value(), "Mr SpeedyM");
}

TEST(Utf8, PopBackAndLength) {
    std::string s = "x\xe2\x82\xac\xf0\x9f\x9a\x97";  // x € 🚗
    EXPECT_EQ(utf8::Length(s), 3u);
    utf8::PopBack(s);
    EXPECT_EQ(s, "x\xe2\x82\xac");
    utf8::PopBack(s);
    EXPECT_EQ(s, "x");
    // 0x82 has no lead byte before it, so stepping back to find one would wrongly take the "b"
    // too.
    std::string broken = "ab\x82";
    utf8::PopBack(broken);
    EXPECT_EQ(broken, "ab") << "a stray continuation byte goes on its own";
}

}  // namespace
}  // namespace td::testing

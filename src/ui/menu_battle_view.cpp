#include "ui/menu_battle_view.h"

#include <algorithm>

#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_tweener.h"
#include "match/game_manager.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "ui/menu_panel.h"
#include "ui/ui_mode_car.h"

namespace td {

namespace {

// Length in bytes of a white-space character at `s[i]`, 0 when there is none.
size_t SpaceAt(const std::string& s, size_t i) {
    const auto u = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = u(i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && (u(i + 1) == 0xA0 || u(i + 1) == 0x85)) return 2;  // no-break space, next line
    if (c == 0xE1 && u(i + 1) == 0x9A && u(i + 2) == 0x80) return 3;    // ogham space
    if (c == 0xE2 && u(i + 1) == 0x80 && ((u(i + 2) >= 0x80 && u(i + 2) <= 0x8A) || u(i + 2) == 0xA8 ||
                                          u(i + 2) == 0xA9 || u(i + 2) == 0xAF))
        return 3;  // en/em spaces … hair space, line/paragraph separators, narrow no-break space
    if (c == 0xE2 && u(i + 1) == 0x81 && u(i + 2) == 0x9F) return 3;  // medium mathematical space
    if (c == 0xE3 && u(i + 1) == 0x80 && u(i + 2) == 0x80) return 3;  // ideographic space
    return 0;
}

}  // namespace

std::string TrimName(const std::string& text) {
    size_t b = 0;
    while (b < text.size()) {
        size_t n = SpaceAt(text, b);
        if (!n) break;
        b += n;
    }
    // From the back: find the end of the last non-space character by walking forwards.
    size_t end = b, i = b;
    while (i < text.size()) {
        size_t n = SpaceAt(text, i);
        if (n) {
            i += n;
            continue;
        }
        // One code point (a lead byte and its continuation bytes).
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        end = i;
    }
    return text.substr(b, end - b);
}

void MenuBattleView::Wire() {
    sound_.Take(*this);
    sdk_.Take(*this);
}

void MenuBattleView::Init() {
    if (playerNameLabel) playerNameLabel->SetText(DataManager::PlayerName());
    if (editNameInput) {
        // A name holds only what the labels can draw: anything else would show as empty boxes.
        editNameInput->acceptCharacter = [](uint32_t cp) { return UIFont::CanDraw(cp); };
        editNameInput->onRefused.push_back([this] {
            if (editNameMessageLabel) {
                editNameMessageLabel->SetText(kNameCharacterRefused);
                editNameMessageLabel->gameObject().SetActive(true);
            }
        });
    }
    ShowLevel();
}

void MenuBattleView::ShowLevel() {
    const int level = DataManager::PlayerLevel();
    const std::string title = Catalogue::PlayerLevelNameFor(level);
    if (playerLevelSprite) playerLevelSprite->SetSprite(title);
    if (playerLevelLabel) playerLevelLabel->SetText(title);
    const float progress = float(DataManager::PlayerExp()) / float(Catalogue::PlayerLevelExpFor(level));
    if (playerLevelProgress) playerLevelProgress->SetValue(progress);
    if (playerLevelProgressLabel)
        playerLevelProgressLabel->SetText(std::to_string(int(std::clamp(progress * 100.f, 0.f, 1e9f))) + "%");
}

void MenuBattleView::Refresh(bool onView) {
    ShowLevel();
    GameObject* car = battleModeCar ? battleModeCar->GetCurrentCar() : nullptr;
    if (onView) {
        if (car) car->SetActive(true);
        ++battleArrivals_;
        sound_->Play(&SoundManager::menuCarOutSound, kMenuCarOutVolume);
    } else if (car) {
        car->SetActive(false);
    }
}

void MenuBattleView::ShowCar() {
    if (GameObject* car = battleModeCar ? battleModeCar->GetCurrentCar() : nullptr) car->SetActive(true);
}

void MenuBattleView::ButtonStartGame() {
    if (menu) menu->Hide(false);
    if (GameManager* gm = Find<GameManager>(*this)) gm->StartNewGame();
    sdk_->ReportGameEvent("GameStart");
}

bool MenuBattleView::nameDialogOpen() const { return editNamePanel && editNamePanel->activeInHierarchy(); }

void MenuBattleView::ShowEditNamePanel() {
    if (editNamePanel) editNamePanel->SetActive(true);
    if (editNameAnchor)
        if (auto* pop = editNameAnchor->GetComponent<TweenScale>()) {
            pop->SetEnabled(true);
            pop->ResetToBeginning();
        }
    if (editNameMessageLabel) editNameMessageLabel->gameObject().SetActive(false);
    if (editNameInput) {
        // The field opens on the name in use, all of it selected: typing replaces it, Backspace
        // clears it, Return keeps it. Cleared, its placeholder still shows it.
        editNameInput->SetValue(DataManager::PlayerName());
        editNameInput->SelectAll();
        editNameInput->defaultText = DataManager::PlayerName();
        // Typing goes straight into the field.
        editNameInput->SetSelected(true);
    }
}

void MenuBattleView::ButtonEditNameCancel() {
    if (editNameInput) editNameInput->SetSelected(false);
    if (editNamePanel) editNamePanel->SetActive(false);
}

void MenuBattleView::ButtonEditNameClose() {
    if (editNameInput && !TrimName(editNameInput->value()).empty()) {
        DataManager::SetPlayerName(editNameInput->value());
        if (playerNameLabel) playerNameLabel->SetText(DataManager::PlayerName());
    }
    if (editNameInput) editNameInput->SetSelected(false);
    if (editNamePanel) editNamePanel->SetActive(false);
}

}  // namespace td

// The profile: the player's stored values over the preference store (each player action's writes
// saved together, see ProfileChange); car and gun levels are mirrored in two maps that are
// written back as "id,level;id,level" strings. The game's read-only data is the catalogue's
// (catalogue.h).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"
#include "progress/catalogue.h"
#include "progress/game_config.h"

namespace td {

// One player action's changes to the profile (a buy, an unlock, an upgrade, a claim, a spin, a
// match's settlement, a name, a setting), saved together once the outermost change ends: a crash
// before that keeps none of them, after it all of them. A write outside any change is an action
// of its own and is saved at once. Changes nest; only the outermost saves.
class ProfileChange {
public:
    ProfileChange();
    ~ProfileChange();
    ProfileChange(const ProfileChange&) = delete;
    ProfileChange& operator=(const ProfileChange&) = delete;

    // Whether a change is open now (writes wait for its end).
    static bool Open();
    // Marks the store written; saved at once when no change is open.
    static void Written();
};

class DataManager : public Behaviour {
public:
    std::map<std::string, int> carLevelData;
    std::map<std::string, int> gunLevelData;

    // Gold, chips and experience stay within 0 … this; they change only through AddSaturating.
    static constexpr int MaxCurrency = 999'999'999;
    // A player name, as typed or as stored: at most this many characters, no control characters.
    static constexpr int MaxNameLength = 16;

    // Other stored values, for the classes that keep them (the daily gift, the free spin, the
    // settings): each write is part of the open ProfileChange, or saved at once.
    static std::string StoredString(const std::string& key, const std::string& fallback);
    static int StoredInt(const std::string& key, int fallback);
    static void StoreString(const std::string& key, const std::string& value);
    static void StoreInt(const std::string& key, int value);

    // value + delta kept within 0 … MaxCurrency.
    static int AddSaturating(int value, long long delta);
    // A name through the typed-name rules; empty when nothing showable is left.
    static std::string CleanName(std::string_view name);

    // Profile properties: each read goes to the store; each write is part of the player action's
    // open ProfileChange, saved with it (outside one, a write is saved at once).
    static int Gold();
    static void SetGold(int value);
    // Stores `add` more gold (within 0 … MaxCurrency) and shows the change; returns the balance
    // before.
    static int AddGold(int add);
    // Raised with the balance before when a change of gold is to show: the gold counter counts
    // from there to the stored balance. AddGold raises it; an action that shows its gold later
    // (the wheel's prize, at the stop) or shows the balance again raises it itself.
    static inline Signal<int> goldChangeShown;
    static std::string CurrentPlayerId();
    static void SetCurrentPlayerId(const std::string& id);
    static std::string CurrentWeaponId();
    static void SetCurrentWeaponId(const std::string& id);
    // Generated ("Player" and three digits) and stored the first time it is read while empty.
    static std::string PlayerName();
    static void SetPlayerName(const std::string& name);
    static int PlayerLevel();
    static void SetPlayerLevel(int value);
    static int PlayerExp();
    static void SetPlayerExp(int value);
    // Matches that have shown the first-match hint ("MatchHintsShown"), 0 … FirstMatchHintMatches.
    // A profile from before the hint that has played already (experience, or a level above 1)
    // counts as having seen it.
    static constexpr int FirstMatchHintMatches = 3;
    static int MatchHintsShown();
    static void SetMatchHintsShown(int value);

    void Awake() override;
    void OnDestroy() override;

    void LoadData();
    void SaveData();

    int GetCarLevelById(const std::string& id) const;
    void AddCarLevelById(const std::string& id);
    bool IsCarUnlockedById(const std::string& id) const;
    void UnlockCarByID(const std::string& id);
    int GetUnlockCarNum() const;
    int GetGunLevelById(const std::string& id) const;
    void AddGunLevelById(const std::string& id);

    static std::array<int, 4> GetPlayerTreasures();
    static void SetPlayerTreasures(const std::array<int, 4>& slots);
    // Into the first empty slot; with all four full the box is lost.
    static void AddPlayerTreasure(TreasureBoxType type);
    static bool HasFreeTreasureSlot();
    // A box bought for `price` gold into the first free slot, in one save; gold is asked first,
    // and a refusal stores nothing.
    enum class BoxPurchase { Bought, NotEnoughGold, NoFreeSlot };
    static BoxPurchase BuyTreasureBox(TreasureBoxType type, int price);
    // Opens the box in `slot` (0 … 3): draws its cards, credits their chips and empties the slot,
    // in one save. An empty or unknown slot pays nothing and stores nothing.
    static std::vector<TreasureResultData> OpenTreasureBox(int slot);

    static int GetCarChip(const std::string& id);
    static void UpdateCarChip(const std::string& id, int delta);

    // Sound off silences the whole game at the listener; the settings switch uses this too.
    static void ApplySoundState(bool soundOff);

private:
    // Every stored value against its type and range; a bad one is reset to its default with one
    // log line naming key and value, the others are kept.
    void CheckStoredProfile() const;
};

}  // namespace td

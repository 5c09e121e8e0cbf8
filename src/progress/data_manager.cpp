/*
 * Keeps the player's progress in a key-value preference store and repairs what it finds there at
 * start. Writes made through the setters go to the store at once and then report to ProfileChange,
 * which saves the store immediately or, while a change is open, when the outermost one ends.
 * Loading first resets or repairs bad values, then fills the car and gun level maps from catalogue
 * defaults overlaid with the stored pairs, and last writes both maps back. Gold, chips, treasure
 * slots and names have no copy in memory: each read goes to the store. Code that touches several
 * of them for one player action opens a ProfileChange around the writes.
 */
#include "progress/data_manager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "engine/audio/audio_listener.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/utf8.h"
#include "progress/calendar.h"
#include "progress/catalogue.h"
#include "progress/player_settings.h"
#include "platform/memory_preference_store.h"
#include "platform/services.h"
#include "progress/player_options.h"
#include "services/prefab_manager.h"
#include "services/sdk_manager.h"

namespace td {

namespace {
// The last damaged slot string reported, so a menu refresh does not repeat the warning.
std::string lastReportedSlots;
// Open profile changes and whether one of them wrote something.
int openChanges = 0;
bool changeWritten = false;
}  // namespace

TD_STATIC_RESET([] {
    lastReportedSlots.clear();
    openChanges = 0;
    changeWritten = false;
});

namespace {

platform::PreferenceStore& Prefs() {
    // The service is looked up on each call, so a store that appears later is used from then on;
    // what was written to the fallback before is not carried over.
    if (auto* p = platform::Services::Current().preferences.get()) return *p;
    // Without a store the game still runs; progress lasts until it quits.
    static platform::MemoryPreferenceStore fallback;
    static bool warned = false;
    if (!warned) Debug::LogWarning("no preference store; progress is not kept");
    warned = true;
    return fallback;
}

// The value must reach the store before Written is called, because outside an open change Written
// saves at once and would otherwise save the old value.
void SetInt(const std::string& key, int value) {
    Prefs().SetInt(key, value);
    ProfileChange::Written();
}

void SetString(const std::string& key, const std::string& value) {
    Prefs().SetString(key, value);
    ProfileChange::Written();
}

// Drops spaces and tabs only. The result points into the caller's text, so that text must outlive
// it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whole-text decimal parses, independent of the locale.
bool ParseInt(std::string_view s, int& out) {
    s = Trim(s);
    // from_chars accepts neither blanks nor a leading plus, so both are removed first: " +7 "
    // reads as 7.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // Text left over or a number too large for int returns false. With "12x" the 12 has already
    // been written to out by then, so callers must test the result before using out.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Returns at least one part: empty text gives one empty part, and "a;" gives "a" and an empty one.
// The parts are views into s, so the text behind s must stay alive while they are used.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

std::string Quoted(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", \"" : "\"") + parts[i] + "\"";
    return out;
}

// "001,1;002,0" into the map, pair by pair; what does not read is skipped and named once. The
// map arrives holding the catalogue's items: their levels must lie within their level tables,
// else the pair is dropped (the item keeps its catalogue default) and named too. Ids outside the
// catalogue have no table and are kept as they are.
void ReadLevelPairs(const std::string& key, std::map<std::string, int>& into, int maxLevel) {
    // A named local copy, because every view that Split returns below points into it.
    std::string stored = Prefs().GetString(key, "");
    if (stored.empty()) return;
    std::vector<std::string> dropped, outside;
    for (std::string_view pair : Split(stored, ';')) {
        // A closing ";" or a doubled one leaves an empty part, which is not worth a warning.
        if (Trim(pair).empty()) continue;
        std::vector<std::string_view> parts = Split(pair, ',');
        std::string id(Trim(parts[0]));
        int level = 0;
        // parts[0] is there even for an empty pair, but parts[1] only when a comma was found, so
        // the size is tested before it is parsed. Anything after a second comma is ignored.
        if (parts.size() < 2 || id.empty() || !ParseInt(parts[1], level)) {
            dropped.emplace_back(pair);
            continue;
        }
        // Membership in the map stands for having a level table. An unknown id is added by its
        // first pair, so a repeat of it later in the same string is held to the range as well.
        // When an id appears twice, the last accepted pair wins.
        if (into.count(id) && (level < 0 || level > maxLevel)) {
            outside.emplace_back(pair);
            continue;
        }
        into[id] = level;
    }
    if (!dropped.empty())
        Debug::LogWarning(Concat("stored ", key, " had unreadable pairs, dropped: ", Quoted(dropped)));
    if (!outside.empty())
        Debug::LogWarning(Concat("stored ", key, " had levels outside 0 … ", maxLevel, ", dropped: ", Quoted(outside)));
}

// The map is ordered by id, so equal levels give the same text each time. Each pair ends in ";"
// and the last one is cut off: levels 1 and 0 for "001" and "002" give "001,1;002,0". An empty map
// gives empty text.
std::string WriteLevelPairs(const std::map<std::string, int>& levels) {
    std::string out;
    for (const auto& [id, level] : levels) out += id + "," + std::to_string(level) + ";";
    if (!out.empty()) out.pop_back();
    return out;
}

// An id that is not in the map reads as level 0, which the callers treat as locked. It uses find
// rather than [] so that asking does not add an entry.
int LevelIn(const std::map<std::string, int>& levels, const std::string& id) {
    auto it = levels.find(id);
    return it == levels.end() ? 0 : it->second;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Change sets

ProfileChange::ProfileChange() { ++openChanges; }

// The count goes down first, whatever follows, so nested changes stay balanced. With two open, the
// inner end brings it to 1 and returns; the outer one brings it to 0 and saves. A change in which
// nothing was written ends without a save.
ProfileChange::~ProfileChange() {
    if (--openChanges > 0 || !changeWritten) return;
    changeWritten = false;
    Prefs().Save();
}

bool ProfileChange::Open() { return openChanges > 0; }

// Called after a write. While a change is open it only leaves a mark for the destructor, so many
// writes end in one save.
void ProfileChange::Written() {
    if (openChanges > 0)
        changeWritten = true;
    else
        Prefs().Save();
}

// ---------------------------------------------------------------------------------------------
// Checking what was stored

namespace {

// Reads the value by the type it was stored with, so a key of the wrong type can still be shown in
// the log line.
std::string ShownValue(const std::string& key) {
    using Type = platform::PreferenceStore::Type;
    switch (Prefs().TypeOf(key)) {
        case Type::Int: return std::to_string(Prefs().GetInt(key));
        case Type::Float: return Concat(Prefs().GetFloat(key));
        case Type::String: {
            std::string text = Prefs().GetString(key);
            std::string shown = utf8::Truncate(utf8::Sanitize(text), 32);
            // Sizes are compared in bytes with the raw text, so the dots appear whenever the shown
            // text came out shorter, through cleaning or through the limit of 32.
            if (shown.size() < text.size()) shown += "...";
            return "\"" + shown + "\"";
        }
        case Type::None: break;
    }
    return "nothing";
}

// One line naming the key and its value; the key is deleted, so its default applies.
void ResetKey(const std::string& key, std::string_view why) {
    // The log line comes before the delete, since ShownValue reads the value that is about to go.
    Debug::LogWarning(Concat("saved \"", key, "\" is ", ShownValue(key), " (", why, "); using its default"));
    Prefs().DeleteKey(key);
}

// Both bounds are allowed values. A missing key is left alone, because the getters supply their
// own default.
void CheckInt(const std::string& key, int lo, int hi) {
    using Type = platform::PreferenceStore::Type;
    Type type = Prefs().TypeOf(key);
    if (type == Type::None) return;
    if (type != Type::Int) return ResetKey(key, "not a whole number");
    int v = Prefs().GetInt(key);
    if (v < lo || v > hi) ResetKey(key, Concat("outside ", lo, " … ", hi));
}

// The type is checked before the text is read, so valid only ever sees a value stored as text.
template <typename Valid>
void CheckString(const std::string& key, Valid valid, std::string_view what) {
    using Type = platform::PreferenceStore::Type;
    Type type = Prefs().TypeOf(key);
    if (type == Type::None) return;
    if (type != Type::String) return ResetKey(key, "not text");
    if (!valid(Prefs().GetString(key))) ResetKey(key, what);
}

// Only the type: what is inside is read (and named when it does not read) by its own reader.
void CheckIsText(const std::string& key) {
    CheckString(key, [](const std::string&) { return true; }, "");
}

// The whole text must be the number: empty text, blanks around it or trailing characters fail, and
// so does a number too large for long long.
bool IsDecimalCount(const std::string& text) {
    long long n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() && n >= 0 && n <= DataManager::MaxCurrency;
}

// Also true for empty text, as all_of is on an empty range.
bool IsOnlySpace(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

}  // namespace

std::string DataManager::CleanName(std::string_view name) {
    // Like the name field: valid text without control characters, only what the labels can draw.
    const std::string valid = utf8::Sanitize(name);
    // Undrawable characters go before the cut to MaxNameLength, so they do not use up the room of
    // those that can be shown.
    std::string drawable;
    uint32_t cp = 0;
    // The loop has no step of its own: Next moves i forward and ends the loop when the text is
    // used up.
    for (size_t i = 0; utf8::Next(valid, i, cp);)
        if (cp < 0x80 || UIFont::CanDraw(cp)) utf8::Append(drawable, cp);  // the font has all of ASCII
    std::string clean = utf8::Truncate(drawable, MaxNameLength);
    return IsOnlySpace(clean) ? std::string() : clean;
}

// The sum is made in long long, so it cannot overflow int before it is clamped: 999,999,990 plus
// 20 gives 999,999,999, and 100 minus 250 gives 0.
int DataManager::AddSaturating(int value, long long delta) {
    return int(std::clamp<long long>((long long)value + delta, 0, MaxCurrency));
}

// Repairs go straight to the store without calling Written, so they do not save by themselves;
// LoadData's closing SaveData does that. It must run before the values are read into the maps and
// settings.
void DataManager::CheckStoredProfile() const {
    CheckInt("Gold", 0, MaxCurrency);
    CheckInt("PlayerLevel", 1, Catalogue::PlayerLevelMax);
    CheckInt("PlayerExp", 0, MaxCurrency);
    CheckInt("GetDailyGiftNum", 0, MaxCurrency);
    // The full int range means that only the type of these flags is checked; their readers decide
    // what a number means.
    for (const char* flag : {"SoundOff", "Vibrate", "BatterySave", "IsNewPlayer", "UsageStatistics"})
        CheckInt(flag, INT32_MIN, INT32_MAX);

    PrefabManager* catalogue = Find<PrefabManager>(*this);
    auto isCar = [&](const std::string& id) {
        return catalogue && std::any_of(catalogue->playerPrefabs.begin(), catalogue->playerPrefabs.end(),
                                        [&](const PlayerData& car) { return car.id == id; });
    };
    auto isGun = [&](const std::string& id) {
        return catalogue && std::any_of(catalogue->weaponPrefabs.begin(), catalogue->weaponPrefabs.end(),
                                        [&](const GunData& gun) { return gun.id == id; });
    };
    // Without the catalogue both tests would reject every id and reset the player's chosen car and
    // gun, so they are skipped then.
    if (catalogue) {
        CheckString("CurrentCharId", isCar, "not a car of the catalogue");
        CheckString("CurrentWeaponId", isGun, "not a gun of the catalogue");
        for (const PlayerData& car : catalogue->playerPrefabs) CheckInt("CarChipData_" + car.id, 0, MaxCurrency);
    }
    // These ids come from a fixed table, so their chip counts are checked even without the
    // catalogue.
    for (const char* id : Catalogue::CarAIPrefabID) CheckInt(std::string("CarChipData_") + id, 0, MaxCurrency);

    CheckIsText("CarLevelData");
    CheckIsText("WeaponLevelData");
    CheckIsText("PlayerTreasures");
    CheckString("GetDailyGiftDay", [](const std::string& t) { return Calendar::ParseShortDate(t).has_value(); },
                "not a date the clock can hold");
    CheckString("TotalSpinsCount", IsDecimalCount, Concat("not a count 0 … ", MaxCurrency));
    // Empty text passes because TimeSinceLastSpin takes it as no stamp yet. A rejected stamp is
    // deleted and so reads the same way afterwards.
    CheckString("LastFreeSpinDate",
                [](const std::string& t) { return t.empty() || Calendar::IsFileTimeInReach(t); },
                "not a time the clock can hold");

    // The name goes through the rules a typed name does; what is left of it is kept.
    CheckIsText("PlayerName");
    // The type is asked again because CheckIsText may just have deleted the key. A missing name is
    // left for PlayerName to make.
    if (Prefs().TypeOf("PlayerName") == platform::PreferenceStore::Type::String) {
        const std::string stored = Prefs().GetString("PlayerName");
        const std::string clean = CleanName(stored);
        if (clean != stored) {
            Debug::LogWarning(Concat("saved \"PlayerName\" is ", ShownValue("PlayerName"), " (more than ", MaxNameLength,
                                     " characters, control characters, broken text or characters no font draws); keeping ",
                                     clean.empty() ? std::string("nothing, a new one is made") : "\"" + clean + "\""));
            if (clean.empty())
                Prefs().DeleteKey("PlayerName");
            else
                Prefs().SetString("PlayerName", clean);
        }
    }

    // Slots: each must be a box kind; a slot that is not reads as empty and the string is rewritten.
    if (Prefs().HasKey("PlayerTreasures")) {
        const std::string stored = Prefs().GetString("PlayerTreasures");
        // GetPlayerTreasures reads bad or missing slots as 0 and logs them; writing its result
        // back makes the text regular. "0,x" becomes "0,0,0,0".
        std::array<int, 4> slots = GetPlayerTreasures();
        std::string normal;
        for (size_t i = 0; i < slots.size(); ++i) normal += (i ? "," : "") + std::to_string(slots[i]);
        if (normal != stored) Prefs().SetString("PlayerTreasures", normal);
    }
}

std::string DataManager::StoredString(const std::string& key, const std::string& fallback) {
    return Prefs().GetString(key, fallback);
}
int DataManager::StoredInt(const std::string& key, int fallback) { return Prefs().GetInt(key, fallback); }
void DataManager::StoreString(const std::string& key, const std::string& value) { SetString(key, value); }
void DataManager::StoreInt(const std::string& key, int value) { SetInt(key, value); }

int DataManager::Gold() { return Prefs().GetInt("Gold", 0); }
void DataManager::SetGold(int value) { SetInt("Gold", std::clamp(value, 0, MaxCurrency)); }
// A negative amount spends, but the balance stops at 0, so a caller that needs the full price paid
// must compare it with Gold first.
int DataManager::AddGold(int add) {
    const int before = Gold();
    SetGold(AddSaturating(before, add));
    // Raised after the new balance is stored, since listeners count from before up to what Gold
    // returns. Inside an open change this happens before the save.
    goldChangeShown.Emit(before);
    return before;
}
std::string DataManager::CurrentPlayerId() { return Prefs().GetString("CurrentCharId", "001"); }
// A view refresh that picks the car already in use changes nothing, so it saves nothing.
void DataManager::SetCurrentPlayerId(const std::string& id) {
    // The comparison uses the default "001" when nothing is stored, so picking that car on a new
    // profile writes nothing either.
    if (id != CurrentPlayerId()) SetString("CurrentCharId", id);
}
std::string DataManager::CurrentWeaponId() { return Prefs().GetString("CurrentWeaponId", "001"); }
void DataManager::SetCurrentWeaponId(const std::string& id) {
    if (id != CurrentWeaponId()) SetString("CurrentWeaponId", id);
}

std::string DataManager::PlayerName() {
    // Reading the name can write to the profile: an empty one is replaced and stored, so that
    // later reads return the same name.
    std::string name = Prefs().GetString("PlayerName", "");
    if (!name.empty()) return name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "Player%03d", Random::Range(0, 999));
    SetString("PlayerName", buf);
    return buf;
}

// A name with nothing showable left is stored as empty text, and the next PlayerName call then
// makes a new one.
void DataManager::SetPlayerName(const std::string& name) { SetString("PlayerName", CleanName(name)); }
int DataManager::PlayerLevel() { return Prefs().GetInt("PlayerLevel", 1); }
// Stored as given, unlike gold and experience. Callers keep it within 1 … PlayerLevelMax; the next
// load resets anything else to the default of 1.
void DataManager::SetPlayerLevel(int value) { SetInt("PlayerLevel", value); }
int DataManager::PlayerExp() { return Prefs().GetInt("PlayerExp", 0); }
void DataManager::SetPlayerExp(int value) { SetInt("PlayerExp", std::clamp(value, 0, MaxCurrency)); }

int DataManager::MatchHintsShown() {
    // A missing key differs from a stored 0. Without the key, level 1 with 20 experience gives 3,
    // hints done, while level 1 with none gives 0.
    if (!Prefs().HasKey("MatchHintsShown")) return PlayerLevel() > 1 || PlayerExp() > 0 ? FirstMatchHintMatches : 0;
    return std::clamp(Prefs().GetInt("MatchHintsShown", 0), 0, FirstMatchHintMatches);
}

void DataManager::SetMatchHintsShown(int value) {
    SetInt("MatchHintsShown", std::clamp(value, 0, FirstMatchHintMatches));
}

void DataManager::Awake() {
    Register(*this);
    LoadData();
}

void DataManager::OnDestroy() {
    Unregister(*this);
}

// The order matters: the stored values are checked, the maps get the catalogue's defaults, and
// only then are the stored pairs read over them, because ReadLevelPairs checks the range just for
// ids already in the map.
void DataManager::LoadData() {
    PrefabManager* catalogue = Find<PrefabManager>(*this);
    if (!catalogue) Debug::LogError("the template lookup is not awake; car and gun levels come from the profile only");
    CheckStoredProfile();

    carLevelData.clear();
    if (catalogue)
        for (const PlayerData& car : catalogue->playerPrefabs) carLevelData[car.id] = car.unlocked ? 1 : 0;
    ReadLevelPairs("CarLevelData", carLevelData, Catalogue::MaxCarLevel);

    gunLevelData.clear();
    if (catalogue)
        for (const GunData& gun : catalogue->weaponPrefabs) gunLevelData[gun.id] = gun.unlocked ? 1 : 0;
    ReadLevelPairs("WeaponLevelData", gunLevelData, Catalogue::MaxGunLevel);

    PlayerSettings::Load();
    // Counts as on when nothing is stored.
    SDKManager::UsageStatistics = Prefs().GetInt("UsageStatistics", 1) > 0;
    Options::Load(Prefs());

    // Writes the levels back without the dropped pairs and saves the repairs made by the check
    // along with them.
    SaveData();
}

// Writes to the store directly and reports once after both strings, so that outside a change the
// two cost one save instead of two.
void DataManager::SaveData() {
    Prefs().SetString("CarLevelData", WriteLevelPairs(carLevelData));
    Prefs().SetString("WeaponLevelData", WriteLevelPairs(gunLevelData));
    ProfileChange::Written();
}

int DataManager::GetCarLevelById(const std::string& id) const { return LevelIn(carLevelData, id); }

// There is no upper limit here. The caller must stop at MaxCarLevel: a higher level on a catalogue
// car is dropped at the next load, and the car falls back to its default level.
void DataManager::AddCarLevelById(const std::string& id) {
    carLevelData[id] = GetCarLevelById(id) + 1;
    SaveData();
}

bool DataManager::IsCarUnlockedById(const std::string& id) const { return GetCarLevelById(id) > 0; }

// Sets the level to 1 whatever it was, so it is for locked cars only; an upgraded car would lose
// its levels.
void DataManager::UnlockCarByID(const std::string& id) {
    carLevelData[id] = 1;
    SaveData();
}

// Counts every id in the map above level 0, including stored ids that the catalogue does not have.
int DataManager::GetUnlockCarNum() const {
    return int(std::count_if(carLevelData.begin(), carLevelData.end(), [](const auto& p) { return p.second > 0; }));
}

int DataManager::GetGunLevelById(const std::string& id) const { return LevelIn(gunLevelData, id); }

void DataManager::AddGunLevelById(const std::string& id) {
    // As with cars, an unknown gun starts from 0, and the caller keeps the result within
    // MaxGunLevel so that the next load accepts it.
    gunLevelData[id] = GetGunLevelById(id) + 1;
    SaveData();
}

// Slots that the text does not reach stay 0, and a bad one does not shift those after it. The
// stored text is not changed here.
std::array<int, 4> DataManager::GetPlayerTreasures() {
    std::array<int, 4> slots{0, 0, 0, 0};
    std::string stored = Prefs().GetString("PlayerTreasures", "0,0,0,0");
    std::vector<std::string> dropped;
    std::vector<std::string_view> parts = Split(stored, ',');
    for (size_t i = 0; i < parts.size(); ++i) {
        int value = 0;
        if (i >= slots.size() || !ParseInt(parts[i], value)) {
            // A part past the fourth slot is reported only when it holds something, so a trailing
            // comma passes quietly. Within the four, an empty part is reported too.
            if (!Trim(parts[i]).empty() || i < slots.size()) dropped.emplace_back(parts[i]);
            continue;
        }
        if (value < int(TypeNull) || value > int(TypeOrange)) {
            dropped.emplace_back(parts[i]);
            continue;
        }
        slots[i] = value;
    }
    // Menus ask for the slots repeatedly, so one damaged text is reported once, until a different
    // damaged text is found.
    if (!dropped.empty() && stored != lastReportedSlots) {
        Debug::LogWarning(Concat("stored PlayerTreasures \"", stored, "\" had unreadable slots, dropped: ",
                                 Quoted(dropped)));
        lastReportedSlots = stored;
    }
    return slots;
}

void DataManager::SetPlayerTreasures(const std::array<int, 4>& slots) {
    std::string out;
    for (size_t i = 0; i < slots.size(); ++i) out += (i ? "," : "") + std::to_string(slots[i]);
    SetString("PlayerTreasures", out);
}

void DataManager::AddPlayerTreasure(TreasureBoxType type) {
    std::array<int, 4> slots = GetPlayerTreasures();
    // Stops at the first empty slot; without the break the box would fill every empty one.
    for (int& slot : slots)
        if (slot <= 0) {
            slot = int(type);
            break;
        }
    SetPlayerTreasures(slots);
}

bool DataManager::HasFreeTreasureSlot() {
    for (int slot : GetPlayerTreasures())
        if (slot <= 0) return true;
    return false;
}

DataManager::BoxPurchase DataManager::BuyTreasureBox(TreasureBoxType type, int price) {
    // Both refusals come before the change opens and before any write. The price test is needed
    // because AddGold stops at 0: with 50 gold and a price of 80 it would take 50 and still hand
    // over the box.
    if (Gold() < price) return BoxPurchase::NotEnoughGold;
    if (!HasFreeTreasureSlot()) return BoxPurchase::NoFreeSlot;
    ProfileChange change;  // the gold and the box
    AddGold(-price);
    AddPlayerTreasure(type);
    return BoxPurchase::Bought;
}

std::vector<TreasureResultData> DataManager::OpenTreasureBox(int slot) {
    std::array<int, 4> slots = GetPlayerTreasures();
    if (slot < 0 || slot >= int(slots.size()) || slots[size_t(slot)] <= 0) return {};
    ProfileChange change;  // the chips and the emptied slot
    std::vector<TreasureResultData> cards = Catalogue::RandTreasuresBox(TreasureBoxType(slots[size_t(slot)]));
    // Each call reads the stored count again, so two cards for the same car add up. Only chip keys
    // are written here, so the copy of the slots taken above is still current when it is stored
    // below.
    for (const TreasureResultData& card : cards) UpdateCarChip(card.carChipId, card.carChipNum);
    slots[size_t(slot)] = 0;
    SetPlayerTreasures(slots);
    return cards;
}

int DataManager::GetCarChip(const std::string& id) { return Prefs().GetInt("CarChipData_" + id, 0); }

// A negative delta spends chips; the count stops at 0 and at MaxCurrency.
void DataManager::UpdateCarChip(const std::string& id, int delta) {
    SetInt("CarChipData_" + id, AddSaturating(GetCarChip(id), delta));
}

// Applies the state without storing it. The volume is set even when no camera or listener is
// found, so the switch works in a scene without one.
void DataManager::ApplySoundState(bool soundOff) {
    if (GameObject* camera = GameObject::FindWithTag("MainCamera"))
        if (auto* listener = camera->GetComponent<AudioListener>()) listener->SetEnabled(!soundOff);
    AudioListener::volume = soundOff ? 0.f : 1.f;
}

}  // namespace td

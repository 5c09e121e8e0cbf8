// The profile store: fresh-install defaults, stored strings over catalogue flags, the stored
// formats, lookups by position, slots and chips, damaged saves, and locale independence.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "engine/audio/audio_listener.h"
#include "platform/file_preference_store.h"
#include "progress/player_settings.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "services/prefab_manager.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;
using Prefs = std::map<std::string, std::string>;

// Everything a profile test needs in one object. The three pointers are filled while the scene is
// built and refer to components that were added to game objects. A test can therefore change the
// store, the tables or the templates and then call the profile directly.
struct ProfileFixture {
    HeadlessWorld hw;
    // Each fixture has its own copy, so a test may alter an entry without changing the tables of
    // the next test.
    GameConfig config = GameConfig::LoadFile();
    PrefabManager* templates = nullptr;
    DataManager* data = nullptr;
    Catalogue* catalogue = nullptr;

    // `stored` is written to the store before the profile wakes; `unlocked` overrides the
    // catalogue's flags per car id.
    explicit ProfileFixture(const std::map<std::string, std::string>& stored = {},
                            const std::map<std::string, bool>& unlocked = {},
                            const std::map<std::string, platform::MemoryPreferenceStore::Value>& typed = {}) {
        for (const auto& [k, v] : stored) hw.prefs().SetString(k, v);
        // Written after `stored`, so a typed value wins when both maps hold a key. The overloads
        // of Put keep an int an int and a string a string. The init-capture `&k = k` is there
        // because C++17 does not let a lambda capture a structured binding by name.
        for (const auto& [k, v] : typed) std::visit([&, &k = k](const auto& x) { Put(k, x); }, v);
        // Templates and their flags come first, then the catalogue, then the profile, because the
        // starting levels of cars and weapons without a stored pair are taken from those flags.
        hw.BuildScene([&](World& w) {
            templates = &w.CreateGameObject("Templates").AddComponent<PrefabManager>();
            templates->LoadCatalogue(DataFiles::Load("catalogue.json"));
            // Taken by reference: a copy of the template would leave the flag the profile reads
            // unchanged.
            for (auto& car : templates->playerPrefabs)
                if (auto it = unlocked.find(car.id); it != unlocked.end()) car.unlocked = it->second;
            catalogue = &w.CreateGameObject("Catalogue").AddComponent<Catalogue>();
            // A pointer to the fixture's own config, which is why the catalogue tests can compare
            // returned entries by address.
            catalogue->tables = &config;
            data = &w.CreateGameObject("Data").AddComponent<DataManager>();
        });
    }
    // The fallback text lets a test tell a missing key from one that holds an empty string.
    std::string Stored(const std::string& key) { return hw.prefs().GetString(key, "<absent>"); }
    void Put(const std::string& k, int v) { hw.prefs().SetInt(k, v); }
    void Put(const std::string& k, float v) { hw.prefs().SetFloat(k, v); }
    void Put(const std::string& k, const std::string& v) { hw.prefs().SetString(k, v); }
};

TEST(DataManager, FreshInstallDefaults) {
    ProfileFixture f;
    EXPECT_EQ(World::Current()->GetService<DataManager>(), f.data);
    EXPECT_EQ(DataManager::Gold(), 0);
    EXPECT_EQ(DataManager::CurrentPlayerId(), "001");
    EXPECT_EQ(DataManager::CurrentWeaponId(), "001");
    EXPECT_EQ(DataManager::PlayerLevel(), 1);
    EXPECT_EQ(DataManager::PlayerExp(), 0);
    EXPECT_FALSE(PlayerSettings::SoundOff);
    EXPECT_TRUE(PlayerSettings::Vibrate);

    // Levels follow the catalogue flags and are in the store right after start-up.
    EXPECT_EQ(f.Stored("CarLevelData"), "001,1;002,0;003,0;004,0;005,0;006,0;007,0;008,0;009,0");
    // An unlocked entry starts at level 1 and a locked one at 0, so one car of nine and one weapon
    // of four are usable on a new install.
    EXPECT_EQ(f.Stored("WeaponLevelData"), "001,1;002,0;003,0;004,0");
    EXPECT_EQ(f.data->GetUnlockCarNum(), 1);
    EXPECT_EQ(f.data->GetPlayerTreasures(), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(f.data->GetCarChip("007"), 0);

    // The name is generated once, stored at the first read, and read back unchanged.
    EXPECT_FALSE(f.hw.prefs().HasKey("PlayerName"));
    // Taken just before the first read of the name: that read must cost exactly one save, because
    // a generated name that was not stored would be different at the next launch.
    int saves = f.hw.prefs().saveCount;
    std::string name = DataManager::PlayerName();
    EXPECT_EQ(f.hw.prefs().saveCount, saves + 1);
    // Six letters of "Player" and three digits. This is an ASSERT because the substr calls below
    // need that length.
    ASSERT_EQ(name.size(), 9u);
    EXPECT_EQ(name.substr(0, 6), "Player");
    for (char c : name.substr(6)) EXPECT_TRUE(c >= '0' && c <= '9') << name;
    EXPECT_EQ(DataManager::PlayerName(), name);
    EXPECT_EQ(f.Stored("PlayerName"), name);
    // A stored empty name counts as no name: the next read makes a new one and stores it over the
    // empty string.
    DataManager::SetPlayerName("");
    std::string again = DataManager::PlayerName();
    EXPECT_FALSE(again.empty());
    EXPECT_EQ(f.Stored("PlayerName"), again);
}

TEST(DataManager, EveryWriteIsSavedAndReadsBackInItsStoredType) {
    ProfileFixture f;
    // One write and the key it must land under. The variant carries the type as well as the value,
    // so a number stored as text is a failure.
    struct Write {
        std::function<void()> write;
        std::string key;
        std::variant<int, std::string> stored;
    };
    // All writes share one profile, so each level string shows the fresh defaults with a single
    // entry changed: 005 goes from 0 to 1, and weapon 001 from 1 to 2.
    std::vector<Write> writes = {
        {[] { DataManager::SetGold(350); }, "Gold", 350},
        {[] { DataManager::SetCurrentPlayerId("004"); }, "CurrentCharId", std::string("004")},
        {[] { DataManager::SetCurrentWeaponId("002"); }, "CurrentWeaponId", std::string("002")},
        {[] { DataManager::SetPlayerName("Ada"); }, "PlayerName", std::string("Ada")},
        {[] { DataManager::SetPlayerLevel(7); }, "PlayerLevel", 7},
        {[] { DataManager::SetPlayerExp(42); }, "PlayerExp", 42},
        {[&] { f.data->UpdateCarChip("004", 12); }, "CarChipData_004", 12},
        {[&] { f.data->SetPlayerTreasures({1, 0, 3, 0}); }, "PlayerTreasures", std::string("1,0,3,0")},
        {[&] { f.data->UnlockCarByID("005"); }, "CarLevelData",
         std::string("001,1;002,0;003,0;004,0;005,1;006,0;007,0;008,0;009,0")},
        {[&] { f.data->AddGunLevelById("001"); }, "WeaponLevelData", std::string("001,2;002,0;003,0;004,0")},
    };
    for (const Write& w : writes) {
        // Counted anew for each write, so both a missing save and a double save show up against
        // the key that caused it.
        int saves = f.hw.prefs().saveCount;
        w.write();
        EXPECT_EQ(f.hw.prefs().saveCount, saves + 1) << w.key;
        // Compares whole variants: 350 as an int does not equal "350" as a string. The visit only
        // turns the two-type variant into the store's own value type.
        EXPECT_EQ(f.hw.prefs().values().at(w.key),
                  std::visit([](auto v) { return platform::MemoryPreferenceStore::Value(v); }, w.stored))
            << w.key;
    }
    EXPECT_EQ(DataManager::Gold(), 350);
    EXPECT_EQ(DataManager::CurrentPlayerId(), "004");
    EXPECT_EQ(DataManager::PlayerLevel(), 7);
    EXPECT_EQ(f.data->GetCarChip("004"), 12);
    // The argument is a change, not a new total: 12 stored above, less 10, leaves 2.
    f.data->UpdateCarChip("004", -10);
    EXPECT_EQ(f.data->GetCarChip("004"), 2);
}

TEST(DataManager, StoredPairsWinOverCatalogueFlagsAndUnknownIdsSurvive) {
    // Car 002 is unlocked in the catalogue but stored at 0, 077 is in no catalogue, and weapon 001
    // has no stored pair. These are the three ways the save and the catalogue can disagree.
    ProfileFixture f({{"CarLevelData", "001,3;002,0;077,5"}, {"WeaponLevelData", "004,2"}}, {{"002", true}});
    EXPECT_EQ(f.data->GetCarLevelById("001"), 3);
    EXPECT_EQ(f.data->GetCarLevelById("002"), 0);
    EXPECT_FALSE(f.data->IsCarUnlockedById("002"));
    EXPECT_EQ(f.data->GetCarLevelById("077"), 5);
    // With no stored pair the catalogue flag decides, so the weapon unlocked by default still
    // starts at 1.
    EXPECT_EQ(f.data->GetGunLevelById("001"), 1);
    EXPECT_EQ(f.data->GetGunLevelById("004"), 2);
    // Car 009 had no stored pair and goes from 0 to 1. The write rebuilds the whole string, so 077
    // must be carried along or the player would lose it at the first upgrade.
    f.data->AddCarLevelById("009");
    EXPECT_NE(f.Stored("CarLevelData").find("077,5"), std::string::npos);
    EXPECT_NE(f.Stored("CarLevelData").find("009,1"), std::string::npos);
    // No cap here: that is the caller's test.
    for (int i = 0; i < 8; ++i) f.data->AddCarLevelById("001");
    // 3 plus 8 upgrades. Callers have to stop at the top level themselves, since a stored 11 for
    // this car is refused at the next load and reads as 1.
    EXPECT_EQ(f.data->GetCarLevelById("001"), 11);
}

TEST(DataManager, DamagedLevelStringsKeepWhatReadsAndSayWhatWasDropped) {
    struct Case {
        std::string stored;
        std::map<std::string, int> expect;  // ids checked
        std::string dropped;                // fragment of the log line, empty: nothing logged
    };
    // Pairs are split at semicolons, then at the comma. A pair without a comma, with no id, or
    // with a level that is no int is dropped, and the id falls back to its catalogue level. Empty
    // pieces between semicolons are skipped without a word, spaces round a number are accepted,
    // and a third field is ignored: "006,2,9" gives level 2.
    for (const Case& c : std::vector<Case>{
             {"001,4;junk;002,x;003,2", {{"001", 4}, {"002", 0}, {"003", 2}}, "\"junk\", \"002,x\""},
             {"001,4;", {{"001", 4}}, ""},
             {";;,3;004,99999999999", {{"001", 1}, {"004", 0}}, "\",3\", \"004,99999999999\""},
             {"005, 6 ;006,2,9", {{"005", 6}, {"006", 2}}, ""},
         }) {
        // Must exist before the fixture, because the stored string is read, and its line logged,
        // while the fixture is being built.
        Debug::Capture log;
        ProfileFixture f(Prefs{{"CarLevelData", c.stored}});
        for (const auto& [id, level] : c.expect) EXPECT_EQ(f.data->GetCarLevelById(id), level) << c.stored << " " << id;
        if (c.dropped.empty()) {
            EXPECT_FALSE(log.Contains("unreadable")) << c.stored;
        } else {
            // One line lists all dropped pairs in their stored order, rather than one line for
            // each pair.
            EXPECT_EQ(log.Count("stored CarLevelData had unreadable pairs, dropped: " + c.dropped), 1u) << c.stored;
        }
    }
}

TEST(DataManager, TreasureSlotsFillTheFirstEmptyAndLoseTheBoxWhenFull) {
    struct Case {
        std::string stored;
        TreasureBoxType add;
        std::string after;
    };
    // A slot holding 0 is empty, and green, purple and orange are stored as 1, 2 and 3. So
    // "3,0,0,1" plus green fills the second slot and gives "3,1,0,1", while a full row stays as it
    // was. Negative or unreadable slots count as empty, a short list is padded with zeros and
    // extra entries are cut: "1,x,3,0,2,7" reads as 1,0,3,0 before green goes into the second
    // slot.
    for (const Case& c : std::vector<Case>{{"3,0,0,1", TypeGreen, "3,1,0,1"},
                                           {"3,2,1,1", TypeOrange, "3,2,1,1"},
                                           {"0,0,0,0", TypePurple, "2,0,0,0"},
                                           {"-1,2,0,0", TypeGreen, "1,2,0,0"},
                                           {"1,2", TypeOrange, "1,2,3,0"},
                                           {"1,x,3,0,2,7", TypeGreen, "1,1,3,0"}}) {
        ProfileFixture f(Prefs{{"PlayerTreasures", c.stored}});
        f.data->AddPlayerTreasure(c.add);
        EXPECT_EQ(f.Stored("PlayerTreasures"), c.after) << c.stored;
    }
}

// What the game reads back for a key, as text.
std::string ReadBack(ProfileFixture& f, const std::string& key) {
    // Known keys go through the game's own getters, so the result has passed the profile's checks
    // as well as the store's. The level strings are read through one id each, car 001 and weapon
    // 002, which are the ids the damaged cases use.
    if (key == "Gold") return std::to_string(DataManager::Gold());
    if (key == "PlayerLevel") return std::to_string(DataManager::PlayerLevel());
    if (key == "PlayerExp") return std::to_string(DataManager::PlayerExp());
    if (key == "CurrentCharId") return DataManager::CurrentPlayerId();
    if (key == "CurrentWeaponId") return DataManager::CurrentWeaponId();
    if (key == "PlayerName") return DataManager::PlayerName();
    if (key == "CarChipData_004") return std::to_string(f.data->GetCarChip("004"));
    if (key == "CarLevelData") return std::to_string(f.data->GetCarLevelById("001"));
    if (key == "WeaponLevelData") return std::to_string(f.data->GetGunLevelById("002"));
    if (key == "PlayerTreasures") {
        auto t = f.data->GetPlayerTreasures();
        return Concat(t[0], ",", t[1], ",", t[2], ",", t[3]);
    }
    // Keys without a getter here are looked up in the store itself, so a value refused while
    // reading shows as "<absent>".
    return f.Stored(key);
}

// A damaged save, one key at a time, read the way the game reads it (the file's text key by key,
// then the profile's checks): the damaged key reads as its default with one line naming it, and
// every other key keeps its value.
TEST(DataManager, ADamagedKeyFallsBackToItsDefaultAndTheOthersStay) {
    struct Case {
        const char* key;
        std::string json;    // the stored value as it stands in the file
        std::string expect;  // what the game reads back ("Player*": a freshly made name)
    };
    // An overlong name is cut to length and kept, unlike one with broken bytes, which is replaced
    // by a generated name.
    const std::string longName(1000000, 'n');
    // The cases cover wrong types, numbers too big for an int, and values of the right type that
    // are out of range. Damage inside a list costs only the bad part: "1,2,-7,3" becomes 1,2,0,3.
    // A refused level falls back to the catalogue flag, so car 001 reads 1 but weapon 002 reads 0.
    const Case cases[] = {
        {"Gold", "\"12\"", "0"},
        {"Gold", "1250.0", "0"},
        {"Gold", "-1250", "0"},
        {"Gold", "1000000000", "0"},
        {"Gold", "2147483648", "0"},
        {"Gold", "1e400", "0"},
        {"PlayerLevel", "0", "1"},
        {"PlayerLevel", "17", "1"},
        {"PlayerLevel", "-2147483648", "1"},
        {"PlayerLevel", "\"abc\"", "1"},
        {"PlayerExp", "-5", "0"},
        {"PlayerExp", "[5]", "0"},
        {"CurrentCharId", "\"abc\"", "001"},
        {"CurrentCharId", "7", "001"},
        {"CurrentCharId", "\"\\ud800\"", "001"},
        {"CurrentWeaponId", "\"005\"", "001"},
        {"CarChipData_004", "-3", "0"},
        {"CarChipData_004", "1e400", "0"},
        {"CarChipData_004", "\"9\"", "0"},
        {"PlayerTreasures", "\"9,9,9,9\"", "0,0,0,0"},
        {"PlayerTreasures", "\"1,2,-7,3\"", "1,2,0,3"},
        {"PlayerTreasures", "1", "0,0,0,0"},
        {"CarLevelData", "\"001,-2147483648\"", "1"},
        {"CarLevelData", "\"001,11\"", "1"},
        {"WeaponLevelData", "\"002,2147483647\"", "0"},
        {"WeaponLevelData", "3", "0"},
        {"PlayerName", "\"" + longName + "\"", "nnnnnnnnnnnnnnnn"},
        {"PlayerName", "\"Tab\\tand\\u0001bell\"", "Tab andbell"},
        {"PlayerName", "\"Ace\\ue000\"", "Ace"},  // a private-use character no font draws
        {"PlayerName", "\"bad \xc3\x28 byte\"", "Player*"},
        {"PlayerName", "12", "Player*"},
        {"GetDailyGiftDay", "\"12/31/9999\"", "<absent>"},
        {"GetDailyGiftDay", "5", "<absent>"},
        {"LastFreeSpinDate", "\"99999999999999999999\"", "<absent>"},
        {"TotalSpinsCount", "\"-4\"", "<absent>"},
        {"SoundOff", "\"1\"", "<absent>"},
    };
    // The keys that must survive every case, with their good values.
    const std::vector<std::pair<std::string, std::string>> good = {
        {"Gold", "500"}, {"PlayerLevel", "3"}, {"PlayerName", "\"Ann\""}, {"CarChipData_004", "7"},
        {"CurrentCharId", "\"002\""}, {"PlayerTreasures", "\"1,0,3,0\""}};
    for (const Case& c : cases) {
        // Cut to 40 characters, or a failure on the long name would print a million of them.
        SCOPED_TRACE(std::string(c.key) + " = " + c.json.substr(0, 40));
        // The good entry for the key under test is left out, so no key appears twice. The damaged
        // entry goes last because the others each end in a comma, which JSON does not allow before
        // the closing brace.
        std::string text = "{";
        for (const auto& [k, v] : good)
            if (k != c.key) text += "\"" + k + "\": " + v + ", ";
        text += "\"" + std::string(c.key) + "\": " + c.json + "}";

        // Opened before the text is read and the profile is built, so that lines from both stages
        // are caught.
        Debug::Capture log;
        std::map<std::string, platform::MemoryPreferenceStore::Value> read;
        std::string problem;
        size_t storeLines = 0;
        // Reading must succeed even with a bad value in the file: the value is reported through
        // the callback and skipped, and the rest is still delivered. The callback also checks that
        // no healthy key is reported.
        ASSERT_TRUE(platform::FilePreferenceStore::ReadObject(text, read, problem,
                                                              [&](const std::string& k, const std::string&, const std::string&) {
                                                                  EXPECT_EQ(k, c.key);
                                                                  ++storeLines;
                                                              }))
            << problem;
        // Car 002 is unlocked because the good save names it as the current car. The values go in
        // with the types the reader gave them, so a number stays a number.
        ProfileFixture f({}, {{"002", true}}, read);

        // Read before the log is counted, so that a line written only when the value is asked for
        // is counted too.
        const std::string back = ReadBack(f, c.key);
        // The digits of a generated name are not known in advance, so only its start is compared.
        if (c.expect == "Player*")
            EXPECT_EQ(back.rfind("Player", 0), 0u) << back;
        else
            EXPECT_EQ(back, c.expect);
        size_t gameLines = 0;
        for (const LogLine& line : log.Lines())
            if (line.text.find(c.key) != std::string::npos) ++gameLines;
        // Exactly one of the two stages must speak up. Zero would mean the value was lost
        // silently, and two that the same damage was reported twice.
        EXPECT_EQ(storeLines + gameLines, 1u) << "one line naming the key";
        for (const auto& [k, v] : good) {
            if (k == c.key) continue;
            // The good values are written as JSON, so text loses its quotes before it is compared:
            // "\"Ann\"" becomes Ann, while 500 stays as it is.
            std::string want = v.front() == '"' ? v.substr(1, v.size() - 2) : v;
            if (k == "CurrentCharId") want = "002";
            EXPECT_EQ(ReadBack(f, k), want) << k << " was kept";
        }
    }
}

// Gold, chips and experience stop at their ceiling instead of wrapping round.
TEST(DataManager, CurrenciesSaturate) {
    // Starts one below the ceiling, so adding 50 has to stop after the first chip.
    ProfileFixture f({}, {}, {{"CarChipData_004", DataManager::MaxCurrency - 1}, {"PlayerExp", 3}});
    f.data->UpdateCarChip("004", 50);
    EXPECT_EQ(f.data->GetCarChip("004"), DataManager::MaxCurrency);
    // The most negative int is the hardest case for the lower end: the count stops at 0 and does
    // not go below it.
    f.data->UpdateCarChip("004", INT32_MIN);
    EXPECT_EQ(f.data->GetCarChip("004"), 0);
    // The plain int sum would overflow for any positive ceiling, so the limit has to be applied
    // without relying on that sum.
    EXPECT_EQ(DataManager::AddSaturating(DataManager::MaxCurrency, INT32_MAX), DataManager::MaxCurrency);
    EXPECT_EQ(DataManager::AddSaturating(5, -10), 0);
    // Setting too much gold gives the ceiling, whereas a stored amount that is out of range reads
    // as 0.
    DataManager::SetGold(INT32_MAX);
    EXPECT_EQ(DataManager::Gold(), DataManager::MaxCurrency);
}

TEST(Catalogue, LookupsGoByPositionAndTheProfilePicksTheLevel) {
    ProfileFixture f(Prefs{{"CarLevelData", "005,4"}, {"WeaponLevelData", "003,7"}});
    const auto& cars = f.config.carDataConfig.items;
    // The id is read as a number and counted from one, so "003" is the item at index 2.
    EXPECT_EQ(f.catalogue->GetCarData("003"), &cars[2]);
    // Position, not the entry's own id field.
    f.config.carDataConfig.items[2].id = "somethingelse";
    EXPECT_EQ(f.catalogue->GetCarData("003"), &cars[2]);

    // The entry of the car's level in the profile (-1 in a case), or of a level asked outright.
    struct Case {
        std::string id;
        int level;
        int entry;
    };
    // Levels index their list directly, without the minus one used for ids, and are held within 0
    // and 10. Car 005 is stored at 4 and gets entry 4; car 002 has no stored pair and is locked,
    // so it gets entry 0; asking for level 11 of car 001 gives entry 10.
    for (const Case& c : {Case{"005", -1, 4}, Case{"005", 4, 4}, Case{"005", 0, 0}, Case{"002", -1, 0},
                          Case{"001", -1, 1}, Case{"001", 10, 10}, Case{"001", 11, 10}}) {
        // The -1 stands only for "use the profile" in this table and is never passed to the
        // catalogue.
        const int level = c.level < 0 ? f.data->GetCarLevelById(c.id) : c.level;
        EXPECT_EQ(f.catalogue->GetCarLevelData(c.id, level), &f.catalogue->GetCarData(c.id)->levels[size_t(c.entry)])
            << c.id << " " << c.level;
    }
    // Weapons follow the same rule: 003 is index 2 and its stored level 7 is entry 7. The locked
    // 002 uses entry 0.
    EXPECT_EQ(f.catalogue->GetGunLevelData("003", f.data->GetGunLevelById("003")), &f.config.gunDataConfig.items[2].levels[7]);
    EXPECT_EQ(f.catalogue->GetGunLevelData("002", f.data->GetGunLevelById("002")), &f.config.gunDataConfig.items[1].levels[0]);
    // "000" would be index -1 and "010" index 9, one past the nine cars. Both give null, as does
    // an id that is no number, so callers must check the result before using it.
    for (const char* outside : {"000", "010", "abc", ""}) EXPECT_EQ(f.catalogue->GetCarData(outside), nullptr) << outside;
    EXPECT_EQ(f.catalogue->GetGunData("005"), nullptr);
}

TEST(DataManager, TablesStayInsideThemselves) {
    ProfileFixture f;
    using A = std::array<float, 3>;
    // The three rates of a row add up to 1, as in 0.75 + 0.2 + 0.05. The floats can be compared
    // exactly because the values are expected unchanged from the table.
    EXPECT_EQ(Catalogue::GetTreasureRandRateByLevel(1), (A{0.9f, 0.1f, 0.f}));
    EXPECT_EQ(Catalogue::GetTreasureRandRateByLevel(4), (A{0.75f, 0.2f, 0.05f}));
    EXPECT_EQ(Catalogue::GetTreasureRandRateByLevel(16), (A{0.2f, 0.6f, 0.2f}));
    // Several neighbouring levels share a row. Levels above 16 keep the last row, and zero or
    // below uses that of level 1, so no level reads outside the table.
    for (auto [a, b] : {std::pair{9, 10}, {11, 12}, {14, 15}, {16, 40}, {1, 0}, {1, -3}})
        EXPECT_EQ(Catalogue::GetTreasureRandRateByLevel(a), Catalogue::GetTreasureRandRateByLevel(b)) << a << " " << b;

    EXPECT_EQ(Catalogue::PlayerLevelExpFor(1), 50);
    EXPECT_EQ(Catalogue::PlayerLevelExpFor(14), 1800);
    // The last requirement repeats for higher levels, and the last rank name below does the same
    // from level 8 on.
    EXPECT_EQ(Catalogue::PlayerLevelExpFor(16), 1800);
    EXPECT_STREQ(Catalogue::PlayerLevelNameFor(1), "Amateur");
    EXPECT_STREQ(Catalogue::PlayerLevelNameFor(8), "G.O.A.T");
    EXPECT_STREQ(Catalogue::PlayerLevelNameFor(12), "G.O.A.T");
}

// Writes decimals with a comma and groups thousands, the way many players' machines do.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character has the value 3, meaning groups of three digits, and is not the digit '3'.
    // With this facet 1234567 prints as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

TEST(DataManager, NumbersIgnoreTheLocale) {
    // A null argument only asks for the current name. It is copied into a string because later
    // setlocale calls may overwrite the buffer.
    std::string previousC = std::setlocale(LC_ALL, nullptr);
    // The locale takes ownership of the facet, so nothing deletes it here. A locale built from a
    // facet has no name and leaves the C library's locale alone, which is why that one is set
    // separately below.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    // The C library too, where such a locale is installed.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_ALL, name)) break;
    {
        // An id outside the catalogue, whose level no table bounds.
        ProfileFixture f(Prefs{{"CarLevelData", "077,1234567"}});
        EXPECT_EQ(Catalogue::GetTreasureRandRateByLevel(1), (std::array<float, 3>{0.9f, 0.1f, 0.f}));
        EXPECT_EQ(Catalogue::GetTreasureRandRateByLevel(14), (std::array<float, 3>{0.3f, 0.5f, 0.2f}));
        f.data->SetPlayerTreasures({1, 2, 3, 0});
        EXPECT_EQ(f.Stored("PlayerTreasures"), "1,2,3,0");
        // A locale-aware stream would have written 077,1.234.567, which could not be read back as
        // a level. The number needs more than three digits for the grouping to show.
        EXPECT_NE(f.Stored("CarLevelData").find("077,1234567"), std::string::npos);
    }
    // Both locales belong to the whole process, so they are put back for the tests that follow.
    // The fixture's block has already ended, so the profile lived entirely under the comma locale.
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);
}

TEST(DataManager, StoredFlagsAreAppliedAtWakeAndSoundGoesToTheListener) {
    ProfileFixture f;
    // The listener is created after the profile first woke, so the changes seen below can only
    // come from the LoadData calls.
    GameObject& camera = f.hw.Create("Main Camera");
    camera.SetTag("MainCamera");
    AudioListener& ears = camera.AddComponent<AudioListener>();

    f.hw.prefs().SetInt("SoundOff", 1);
    f.hw.prefs().SetInt("Vibrate", 0);
    f.hw.prefs().SetInt("BatterySave", 2);
    // The flags were written after start-up, so they are loaded by hand. Writing to the store
    // alone does not change PlayerSettings.
    f.data->LoadData();
    EXPECT_TRUE(PlayerSettings::SoundOff);
    EXPECT_FALSE(PlayerSettings::Vibrate);
    EXPECT_EQ(f.hw.prefs().GetInt("BatterySave"), 2) << "a switch nothing reads any more is kept as stored";
    EXPECT_FALSE(ears.enabled());
    // Silence is applied twice, by disabling the listener and by setting the shared volume to 0,
    // so switching sound on again has to undo both.
    EXPECT_FLOAT_EQ(float(AudioListener::volume), 0.f);

    // The way back is tested too: loading must restore the sound and not only mute it. It also
    // leaves the static volume at 1 when this test ends.
    f.hw.prefs().SetInt("SoundOff", 0);
    f.data->LoadData();
    EXPECT_FALSE(PlayerSettings::SoundOff);
    EXPECT_TRUE(ears.enabled());
    EXPECT_FLOAT_EQ(float(AudioListener::volume), 1.f);
}

}  // namespace
}  // namespace td

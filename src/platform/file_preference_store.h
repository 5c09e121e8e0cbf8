// Preferences in a JSON file in the profile folder. Every Save writes a temporary file, syncs it
// and renames it over the old one, so a crash mid-save leaves the old or the new file, never a
// torn one; the file it replaces is kept beside it as the last good copy (prefs.json.bak).
//
// The temporary file is created under a name of its own, exclusively, so a file or a link laid
// in its place is never written through.
//
// Reading is key by key: a value that cannot be read (bad text, a number no int or float holds,
// an array) is dropped with one log line naming the key, and the other keys are kept. Only a
// file that is not a JSON object at all, or one larger than kMaxFileBytes, is moved aside; the
// last good copy is loaded instead (an oversized one without a good copy keeps its short keys). A file that cannot be read (permissions, a link, not a
// regular file) is left alone and nothing is saved. A lock file keeps a second running game
// from writing the same profile.
//
// Keys carried from the file that this run never set are written back only while together they
// stay under kCarryBytes; past it the largest are dropped, with one log line.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string_view>

#include "platform/memory_preference_store.h"

namespace td::platform {

class FilePreferenceStore : public MemoryPreferenceStore {
public:
    // Why saving is off, if it is.
    enum class Block { None, InUse, ReadOnlyFolder, CannotCreate, Unreadable };

    // A save file larger than this is not read (moved aside, the last good copy loaded), and a
    // save that would be larger is not written.
    static constexpr size_t kMaxFileBytes = 1u << 20;
    // Keys read from the file and never set since are kept while together they take at most this.
    static constexpr size_t kCarryBytes = 64u << 10;
    // An oversized save with no good copy beside it keeps its keys whose texts are at most this.
    static constexpr size_t kSalvageTextBytes = 64u << 10;

    explicit FilePreferenceStore(std::filesystem::path folder);
    ~FilePreferenceStore() override;

    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool Save() override;
    std::string SavingProblem() const override;

    bool readOnly() const { return block_ != Block::None; }
    Block block() const { return block_; }
    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path backupFile() const;
    // $XDG_DATA_HOME/turret-derby, else ~/.local/share/turret-derby.
    static std::filesystem::path DefaultFolder();

    // Reads a flat JSON object key by key into `into`. Keys whose values cannot be read are
    // skipped and passed to `badKey` (key, shown value, problem). False when the text is not a
    // JSON object at all (`problem` says why); `into` is then left as it was.
    using BadKey = std::function<void(const std::string& key, const std::string& shown, const std::string& problem)>;
    // A UTF-8 byte-order mark before the object, and whitespace or NUL bytes after it, are
    // accepted as the data files accept them.
    static bool ReadObject(std::string_view text, std::map<std::string, Value>& into, std::string& problem,
                           const BadKey& badKey = {});

    // Tests only: called at each stage of a save, so a test can end the process there (a kill
    // mid-save, or between two saves) without timing.
    enum class SaveStage { Written, Replaced };
    static inline std::function<void(SaveStage)> testHook;

protected:
    // Another copy of the game holds this profile by a lock of its own kind (a second browser
    // tab): this one loads it but never saves, as when the lock file is held.
    void MarkInUse();

private:
    enum class ReadResult { Missing, Loaded, NotJson, TooLarge, NotRegular, Unreadable };
    ReadResult ReadFile(const std::filesystem::path& path, std::string& problem);
    void Load();
    // Reads an oversized save leaving out its long texts; the number of keys kept.
    size_t SalvageSmallValues(const std::filesystem::path& path);
    void RemoveStrayTemporaries();
    void KeepBackup();
    void DropCarriedPastBudget();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    int lockFd_ = -1;
    Block block_ = Block::None;
    std::string blockReason_;
    bool warnedReadOnly_ = false;
    // Keys as the file gave them that no Set has touched since.
    std::set<std::string> carried_;
};

}  // namespace td::platform

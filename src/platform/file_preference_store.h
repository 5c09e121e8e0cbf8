// Preferences in a JSON file in the profile folder. Every Save writes a temporary file, syncs it
// and renames it over the old one, so a crash mid-save leaves the old or the new file, never a
// torn one; the file it replaces is kept beside it as the last good copy (prefs.json.bak).
//
// Reading is key by key: a value that cannot be read (bad text, a number no int or float holds,
// an array) is dropped with one log line naming the key, and the other keys are kept. Only a
// file that is not a JSON object at all is moved aside; the last good copy is loaded instead.
// A file that cannot be read (permissions, not a regular file) is left alone and nothing is
// saved. A lock file keeps a second running game from writing the same profile.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/memory_preference_store.h"

namespace td::platform {

class FilePreferenceStore : public MemoryPreferenceStore {
public:
    // Why saving is off, if it is.
    enum class Block { None, InUse, ReadOnlyFolder, CannotCreate, Unreadable };

    explicit FilePreferenceStore(std::filesystem::path folder);
    ~FilePreferenceStore() override;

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
    static bool ReadObject(std::string_view text, std::map<std::string, Value>& into, std::string& problem,
                           const BadKey& badKey = {});

private:
    enum class ReadResult { Missing, Loaded, NotJson, Unreadable };
    ReadResult ReadFile(const std::filesystem::path& path, std::string& problem);
    void Load();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    int lockFd_ = -1;
    Block block_ = Block::None;
    std::string blockReason_;
    bool warnedReadOnly_ = false;
};

}  // namespace td::platform

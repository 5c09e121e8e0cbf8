// Preferences in a JSON file in the profile folder. Every Save writes a temporary file, syncs it
// and renames it over the old one, so a crash mid-save leaves the old or the new file, never a
// torn one. A lock file keeps a second running game from writing the same profile: that one
// reads the profile but does not save. A corrupt file is moved aside and defaults are used.
#pragma once

#include <filesystem>

#include "platform/memory_preference_store.h"

namespace td::platform {

class FilePreferenceStore : public MemoryPreferenceStore {
public:
    explicit FilePreferenceStore(std::filesystem::path folder);
    ~FilePreferenceStore() override;

    bool Save() override;

    bool readOnly() const { return lockFd_ < 0; }
    const std::filesystem::path& file() const { return file_; }
    // $XDG_DATA_HOME/turret-derby, else ~/.local/share/turret-derby.
    static std::filesystem::path DefaultFolder();

private:
    void Load();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    int lockFd_ = -1;
    bool warnedReadOnly_ = false;
};

}  // namespace td::platform

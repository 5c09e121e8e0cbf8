// The save in the browser: the desktop's file store, in a folder the page backs with IndexedDB.
// The page copies the stored files in before the game starts; every save is copied back out.
// The page also holds a lock per origin (Web Locks): a second tab that does not get it plays
// without saving and says so, as a second desktop game does.
#pragma once

#include "platform/file_preference_store.h"

namespace td::platform {

class WebPreferenceStore : public FilePreferenceStore {
public:
    // Where the page mounts the IndexedDB-backed folder.
    static constexpr const char* kFolder = "/save";

    explicit WebPreferenceStore(std::filesystem::path folder);
    bool Save() override;
};

}  // namespace td::platform

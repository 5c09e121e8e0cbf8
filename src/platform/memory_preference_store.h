// Preferences held in memory: tests, and the fallback when no profile folder can be used.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/preference_store.h"

namespace td::platform {

// Keeps one value per key whatever its type, so setting a key again under another type replaces
// both value and type. HasKey looks at the key alone and can be true while a getter of another
// type still returns its fallback.
class MemoryPreferenceStore : public PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;

    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.f) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    void SetInt(const std::string& key, int value) override { values_[key] = value; }
    void SetFloat(const std::string& key, float value) override { values_[key] = value; }
    void SetString(const std::string& key, const std::string& value) override { values_[key] = value; }
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    Type TypeOf(const std::string& key) const override;
    void DeleteKey(const std::string& key) override { values_.erase(key); }
    void DeleteAll() override { values_.clear(); }
    // Nothing is written, so this cannot fail; it counts the calls instead. DeleteAll leaves the
    // count as it is.
    bool Save() override {
        ++saveCount;
        return true;
    }

    const std::map<std::string, Value>& values() const { return values_; }
    int saveCount = 0;

protected:
    // Protected, so a derived store can fill or read the map directly.
    std::map<std::string, Value> values_;
};

}  // namespace td::platform

// A small key-value store for the player's profile: ints, floats and strings under string keys.
#pragma once

#include <string>

namespace td::platform {

class PreferenceStore {
public:
    enum class Type { None, Int, Float, String };

    virtual ~PreferenceStore() = default;
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0.f) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    // What a key holds (None when absent), so a reader can tell a wrong type from a missing key.
    virtual Type TypeOf(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Makes what was set durable. Returns false (and logs) when it could not.
    virtual bool Save() = 0;
    // Empty while progress is being saved; otherwise one sentence for the player saying why it
    // is not (another game holds the profile, the save cannot be read, ...).
    virtual std::string SavingProblem() const { return {}; }
};

}  // namespace td::platform

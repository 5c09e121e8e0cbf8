/*
 * Typed reads over one map of variants. Each getter looks the key up and returns the value only if
 * the variant holds exactly the requested type, otherwise the caller's fallback; TypeOf tells
 * those two cases apart.
 */
#include "platform/memory_preference_store.h"

namespace td::platform {

// A key stored under another type reads as absent, as the platform stores do.
int MemoryPreferenceStore::GetInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // No conversion is made: a key set with SetFloat to 2.0 gives the fallback here, not 2.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

float MemoryPreferenceStore::GetFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string MemoryPreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

PreferenceStore::Type MemoryPreferenceStore::TypeOf(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return Type::None;
    if (std::holds_alternative<int>(it->second)) return Type::Int;
    if (std::holds_alternative<float>(it->second)) return Type::Float;
    // The variant has three alternatives, so what is neither int nor float is a string.
    return Type::String;
}

}  // namespace td::platform

// The 32 named physics layers and which pairs of them collide, read from data/layers.json.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace td {

class DataNode;

struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr int kEverything = ~0;

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Empty for unnamed layers and out-of-range numbers.
    static std::string LayerToName(int layer);
    // Mask of the named layers; unknown names are logged and skipped.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(std::string_view name) { return GetMask({name}); }
};

// The layer table itself. Loaded on first use from the data folder; a broken file is reported
// and the built-in table (only "Default", everything colliding) is used instead.
class PhysicsLayers {
public:
    // Reads a layers document; throws DataError naming file and field on a problem.
    static void Load(const DataNode& doc);
    // Loads data/layers.json now, so start-up can stop on a bad file.
    static void LoadFromDataFiles();
    static void EnsureLoaded();
    // Back to "not loaded" (tests, data root changes).
    static void Reset();

    static bool Collide(int layerA, int layerB);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static const std::string& Name(int layer);
    static int Find(std::string_view name);

private:
    static void UseBuiltIn();
    static inline bool loaded_ = false;
    static inline std::array<std::string, 32> names_{};
    static inline std::array<uint32_t, 32> collides_{};
};

}  // namespace td

/*
 * Keeps the table behind layer names, layer masks and the question whether two layers collide. The
 * table is static state shared by the whole program: 32 names, 32 rows of bits and a loaded flag,
 * where bit b of row a says that layers a and b collide. Lookups go through EnsureLoaded, so the
 * first one reads the data file, and after Reset the next one reads it again.
 */
#include "engine/physics/layer_mask.h"

#include "engine/core/json_data.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"

namespace td {

namespace {
TD_STATIC_RESET([] { PhysicsLayers::Reset(); });
}

int LayerMask::NameToLayer(std::string_view name) { return PhysicsLayers::Find(name); }

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return PhysicsLayers::Name(layer);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int l = PhysicsLayers::Find(n);
        if (l < 0) {
            Debug::LogError(Concat("LayerMask::GetMask: no layer named '", n, "'"));
            continue;
        }
        // Layers 0 and 3 give 1 | 8 = 9. The shift is unsigned so that layer 31 can use the top
        // bit.
        mask |= 1u << l;
    }
    return int(mask);
}

void PhysicsLayers::UseBuiltIn() {
    names_ = {};
    names_[0] = "Default";
    collides_.fill(~0u);
    loaded_ = true;
}

void PhysicsLayers::Reset() {
    loaded_ = false;
    names_ = {};
    collides_ = {};
}

void PhysicsLayers::Load(const DataNode& doc) {
    // Built in locals and copied over at the end, so a failure halfway leaves the table in use as
    // it was.
    std::array<std::string, 32> names{};
    std::array<uint32_t, 32> collides{};
    collides.fill(~0u);
    DataNode list = doc["layers"];
    if (!list.IsArray()) list.Fail("expected an array of 32 layer names");
    if (list.Size() > 32) list.Fail("at most 32 layers");
    for (size_t i = 0; i < list.Size(); ++i) {
        std::string n = list[i].String();
        // Unnamed slots are empty strings and may repeat; real names must be unique because
        // lookups return the first match.
        if (!n.empty())
            for (size_t j = 0; j < i; ++j)
                if (names[j] == n) list[i].Fail("layer name '" + n + "' is used twice");
        names[i] = n;
    }
    if (names[0] != "Default") list[size_t(0)].Fail("layer 0 must be \"Default\"");
    auto find = [&](const DataNode& node) {
        std::string n = node.String();
        for (size_t j = 0; j < names.size(); ++j)
            if (!n.empty() && names[j] == n) return int(j);
        node.Fail("no layer named '" + n + "'");
    };
    DataNode ignores = doc["ignoreCollisions"];
    if (ignores.Exists()) {
        if (!ignores.IsArray()) ignores.Fail("expected an array of [layer, layer] pairs");
        for (size_t i = 0; i < ignores.Size(); ++i) {
            DataNode pair = ignores[i];
            if (!pair.IsArray() || pair.Size() != 2) pair.Fail("expected a pair [layer, layer]");
            int a = find(pair[size_t(0)]), b = find(pair[size_t(1)]);
            // Both rows change so that the table stays symmetric: the pair [1, 3] clears bit 3 of
            // row 1 and bit 1 of row 3.
            collides[size_t(a)] &= ~(1u << b);
            collides[size_t(b)] &= ~(1u << a);
        }
    }
    names_ = names;
    collides_ = collides;
    loaded_ = true;
}

void PhysicsLayers::LoadFromDataFiles() { Load(DataFiles::Load("layers.json")); }

void PhysicsLayers::EnsureLoaded() {
    if (loaded_) return;
    try {
        LoadFromDataFiles();
    } catch (const DataError& e) {
        Debug::LogError(e.what());
        // This also sets loaded_, so a broken file is reported once and not again on each lookup.
        UseBuiltIn();
    }
}

bool PhysicsLayers::Collide(int a, int b) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    EnsureLoaded();
    return (collides_[size_t(a)] >> b) & 1u;
}

void PhysicsLayers::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Debug::LogError(Concat("IgnoreLayerCollision: layer out of range (", a, ", ", b, ")"));
        return;
    }
    EnsureLoaded();
    if (ignore) {
        collides_[size_t(a)] &= ~(1u << b);
        collides_[size_t(b)] &= ~(1u << a);
    } else {
        collides_[size_t(a)] |= 1u << b;
        collides_[size_t(b)] |= 1u << a;
    }
}

const std::string& PhysicsLayers::Name(int layer) {
    EnsureLoaded();
    static const std::string empty;
    if (layer < 0 || layer >= 32) return empty;
    return names_[size_t(layer)];
}

int PhysicsLayers::Find(std::string_view name) {
    EnsureLoaded();
    // An empty name would otherwise match the first unnamed slot.
    if (name.empty()) return -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return int(i);
    return -1;
}

}  // namespace td

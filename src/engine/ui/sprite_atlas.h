// Named sprites. SpriteFactory is the registry of recipes (drawn shapes, or pixels handed over by a
// callback such as a thumbnail rendered from a 3D template); SpriteAtlas draws them into RGBA pages
// on first use or all at once at load. An unknown name gets a loud placeholder and one log line.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ui/sprite_canvas.h"
#include "engine/ui/ui_types.h"

namespace td {

struct SpriteRecipe {
    int width = 64, height = 64;
    UIInsets border;  // 9-slice borders in sprite pixels
    // Draws the sprite with shapes...
    std::function<void(SpriteCanvas&)> draw;
    // ...or fills `rgba` (width×height×4, row 0 at the top) itself; false means "could not".
    std::function<bool(int width, int height, std::vector<uint8_t>& rgba)> pixels;
};

struct UISpriteData {
    std::string name;
    const UITexturePage* page = nullptr;
    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;  // v0 is the top row
    int width = 0, height = 0;
    UIInsets border;
    bool placeholder = false;
};

class SpriteFactory {
public:
    // A later registration under the same name replaces the recipe (and redraws on next use).
    static void Register(std::string name, SpriteRecipe recipe);
    // A recipe drawn with shapes, in one call.
    static void RegisterDrawn(std::string name, int width, int height, UIInsets border,
                              std::function<void(SpriteCanvas&)> draw);
    // A set of recipes installed with the built-ins: on first use, and again after Clear. The
    // game adds its own pictures this way; adding the same set twice installs it once.
    static void AddRecipeSet(void (*install)());
    // `name` draws exactly like `existing`.
    static void Alias(std::string name, std::string existing);
    // Thumbnails from 3D templates: the callback renders into the RGBA buffer.
    static void RegisterThumbnail(std::string name, int width, int height,
                                  std::function<bool(int width, int height, std::vector<uint8_t>& rgba)> render);
    // Asked for names without their own recipe whose start matches `prefix` ("car_", "gun_").
    using Provider = std::function<bool(std::string_view name, SpriteRecipe& out)>;
    static void AddProvider(std::string prefix, Provider provider);

    static bool Has(std::string_view name);
    static bool Find(std::string_view name, SpriteRecipe& out);
    static std::vector<std::string> Names();

    // Forgets every registration (the built-ins and the recipe sets come back on next use).
    static void Clear();
};

class SpriteAtlas {
public:
    static SpriteAtlas& Current();

    // Always returns a drawable sprite: the named one, or the placeholder. The reference holds
    // until the name is registered again or the atlas is cleared; look sprites up each frame.
    const UISpriteData& Get(std::string_view name);
    bool IsDrawn(std::string_view name) const;
    // Draws every registered recipe now (load time; CPU only, may run on a worker thread).
    void DrawAll();
    // Drops a drawn sprite so its (new) recipe is drawn on next use.
    void Forget(std::string_view name);
    void Clear();
    // Changes whenever a drawn sprite may have moved or changed (forgotten, cleared), so the UI
    // knows the quads it kept may be stale.
    uint64_t version() const { return version_.load(std::memory_order_relaxed); }

    const std::vector<std::unique_ptr<UITexturePage>>& pages() const { return pages_; }
    // Held while a page's pixels are read (uploaded), since a loading thread may be drawing.
    std::unique_lock<std::recursive_mutex> LockPages() const { return std::unique_lock<std::recursive_mutex>(mutex_); }
    static constexpr int kPageSize = 1024;

private:
    const UISpriteData& DrawLocked(const std::string& name, const SpriteRecipe& recipe, bool placeholder);
    const UISpriteData& PlaceholderLocked();

    mutable std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<UITexturePage>> pages_;
    std::vector<UIShelfPacker> packers_;
    std::unordered_map<std::string, std::unique_ptr<UISpriteData>> sprites_;
    std::unordered_set<std::string> warned_;
    std::unique_ptr<UISpriteData> placeholder_;
    std::atomic<uint64_t> version_{1};
};

// The toolkit's own recipes (buttons, panels, bars, icons, boxes...); installed on first use.
void RegisterBuiltinSprites();

}  // namespace td

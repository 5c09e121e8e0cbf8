/*
 * Draws named sprites on first request and packs them onto shared texture pages. SpriteFactory
 * keeps one registry of recipes, aliases and providers. SpriteAtlas::Get looks among the sprites
 * already drawn, asks SpriteFactory::Find for a recipe on a miss, and hands it to DrawLocked,
 * which draws, packs and copies the pixels. A name without a usable recipe gets one shared
 * placeholder and a warning. Registering or aliasing a name makes the atlas forget its picture, so
 * the next Get draws it afresh.
 */
#include "engine/ui/sprite_atlas.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/log.h"
#include "engine/core/static_reset.h"

namespace td {

namespace {

struct Registry {
    // Recursive because installers run with the lock held and may call Register, which locks
    // again.
    std::recursive_mutex mutex;
    std::map<std::string, SpriteRecipe, std::less<>> recipes;
    std::map<std::string, std::string, std::less<>> aliases;
    std::vector<std::pair<std::string, SpriteFactory::Provider>> providers;
    std::vector<void (*)()> recipeSets;  // kept through Clear, like the built-ins
    bool builtinsInstalled = false;
    uint64_t generation = 0;  // bumped on every change so the atlas redraws replaced recipes
};

Registry& Reg() {
    static Registry r;
    return r;
}

void EnsureBuiltins() {
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    if (r.builtinsInstalled) return;
    // Set before the installers run, so one that looks a sprite up does not start the installation
    // again.
    r.builtinsInstalled = true;
    RegisterBuiltinSprites();
    for (void (*install)() : r.recipeSets) install();
}

TD_STATIC_RESET([] {
    SpriteFactory::Clear();
    SpriteAtlas::Current().Clear();
});

}  // namespace

void SpriteFactory::Register(std::string name, SpriteRecipe recipe) {
    Registry& r = Reg();
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        // Find follows aliases before it looks at recipes, so an old alias of this name would hide
        // the new recipe.
        r.aliases.erase(name);
        r.recipes[name] = std::move(recipe);
        ++r.generation;
    }
    SpriteAtlas::Current().Forget(name);
}

void SpriteFactory::RegisterDrawn(std::string name, int width, int height, UIInsets border,
                                  std::function<void(SpriteCanvas&)> draw) {
    SpriteRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.border = border;
    recipe.draw = std::move(draw);
    Register(std::move(name), std::move(recipe));
}

void SpriteFactory::AddRecipeSet(void (*install)()) {
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    if (!install || std::find(r.recipeSets.begin(), r.recipeSets.end(), install) != r.recipeSets.end()) return;
    r.recipeSets.push_back(install);
    // Already in use: installed now, as it would have been on first use.
    if (r.builtinsInstalled) install();
}

// The target may be registered later, since Find resolves it at each lookup. An alias wins over a
// recipe of the same name, which stays registered beneath it.
void SpriteFactory::Alias(std::string name, std::string existing) {
    Registry& r = Reg();
    {
        std::lock_guard<std::recursive_mutex> lock(r.mutex);
        r.aliases[name] = std::move(existing);
        ++r.generation;
    }
    SpriteAtlas::Current().Forget(name);
}

void SpriteFactory::RegisterThumbnail(std::string name, int width, int height,
                                      std::function<bool(int, int, std::vector<uint8_t>&)> render) {
    SpriteRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.pixels = std::move(render);
    Register(std::move(name), std::move(recipe));
}

// Providers are asked in the order they were added. Names that missed before are tried again by
// the next Get, while names already drawn keep their picture.
void SpriteFactory::AddProvider(std::string prefix, Provider provider) {
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.providers.emplace_back(std::move(prefix), std::move(provider));
    ++r.generation;
}

bool SpriteFactory::Find(std::string_view name, SpriteRecipe& out) {
    EnsureBuiltins();
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    std::string_view key = name;
    // The limit ends alias circles: with a naming b and b naming a, a lookup of a is back at a
    // after 8 hops and goes on to the recipes.
    for (int hops = 0; hops < 8; ++hops) {
        auto a = r.aliases.find(key);
        if (a == r.aliases.end()) break;
        key = a->second;
    }
    if (auto it = r.recipes.find(key); it != r.recipes.end()) {
        out = it->second;
        return true;
    }
    // A provider is given the name after aliases, not the one asked for, and the first to return
    // true wins.
    for (auto& [prefix, provider] : r.providers)
        if (key.substr(0, prefix.size()) == prefix && provider && provider(key, out)) return true;
    return false;
}

bool SpriteFactory::Has(std::string_view name) {
    SpriteRecipe unused;
    return Find(name, unused);
}

// Sprites that only a provider knows are not listed, and a name with both a recipe and an alias
// appears twice.
std::vector<std::string> SpriteFactory::Names() {
    EnsureBuiltins();
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    std::vector<std::string> out;
    for (auto& [n, _] : r.recipes) out.push_back(n);
    for (auto& [n, _] : r.aliases) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

void SpriteFactory::Clear() {
    Registry& r = Reg();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.recipes.clear();
    r.aliases.clear();
    r.providers.clear();
    r.builtinsInstalled = false;
    ++r.generation;
}

SpriteAtlas& SpriteAtlas::Current() {
    static SpriteAtlas atlas;
    return atlas;
}

// Sprites point into pages_, and each packer keeps the free room of the page with the same index,
// so they all go together. References handed out by Get are dead after this.
void SpriteAtlas::Clear() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sprites_.clear();
    warned_.clear();
    placeholder_.reset();
    pages_.clear();
    packers_.clear();
    ++version_;
}

// Ends the life of the sprite Get returned for this name. Its room on the page stays taken until
// Clear, so a redraw is packed somewhere new.
void SpriteAtlas::Forget(std::string_view name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sprites_.erase(std::string(name));
    warned_.erase(std::string(name));
    ++version_;
}

bool SpriteAtlas::IsDrawn(std::string_view name) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return sprites_.count(std::string(name)) > 0;
}

const UISpriteData& SpriteAtlas::Get(std::string_view name) {
    // Find may run installers, whose Register calls come back through Forget to this same mutex,
    // so it has to be recursive.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string key(name);
    if (auto it = sprites_.find(key); it != sprites_.end()) return *it->second;
    SpriteRecipe recipe;
    if (!name.empty() && SpriteFactory::Find(name, recipe)) return DrawLocked(key, recipe, false);
    if (warned_.insert(key).second)
        Debug::LogWarning(Concat("UI: no sprite named '", key, "'; drawing a placeholder"));
    return PlaceholderLocked();
}

void SpriteAtlas::DrawAll() {
    for (const std::string& n : SpriteFactory::Names()) Get(n);
}

const UISpriteData& SpriteAtlas::PlaceholderLocked() {
    if (placeholder_) return *placeholder_;
    SpriteRecipe r;
    r.width = r.height = 48;
    r.border = {12, 12, 12, 12};
    r.draw = [](SpriteCanvas& c) {
        // Magenta with a black cross: impossible to mistake for real art.
        c.FillRoundRect(1, 1, 47, 47, 6, Paint::Solid({1.f, 0.f, 1.f, 1.f}));
        c.StrokeRoundRect(3, 3, 45, 45, 5, 3, Paint::Solid(Color::Black()));
        c.StrokePolyline({{12, 12}, {36, 36}}, 5, Paint::Solid(Color::Black()));
        c.StrokePolyline({{36, 12}, {12, 36}}, 5, Paint::Solid(Color::Black()));
    };
    const UISpriteData& d = DrawLocked("", r, true);
    // DrawLocked returns a scratch object that its next placeholder call would overwrite, so a
    // copy is kept here.
    placeholder_ = std::make_unique<UISpriteData>(d);
    return *placeholder_;
}

// The caller holds mutex_. When a recipe has both callbacks, pixels wins over draw. A failed
// recipe gets no entry, so each Get tries it again, though the warning is not repeated.
const UISpriteData& SpriteAtlas::DrawLocked(const std::string& name, const SpriteRecipe& recipe, bool placeholder) {
    // A size of 0 becomes 1, and the upper limit leaves room on the page for the repeated edge
    // pixels.
    int w = std::clamp(recipe.width, 1, kPageSize - 4), h = std::clamp(recipe.height, 1, kPageSize - 4);
    std::vector<uint8_t> rgba;
    bool ok = false;
    if (recipe.pixels) {
        rgba.assign(size_t(w) * size_t(h) * 4, 0);
        // The callback may resize the vector, and the copy below reads w * h * 4 bytes, so a wrong
        // length counts as failure.
        ok = recipe.pixels(w, h, rgba) && rgba.size() == size_t(w) * size_t(h) * 4;
    } else if (recipe.draw) {
        SpriteCanvas canvas(w, h);
        recipe.draw(canvas);
        rgba = std::move(canvas.rgba());
        ok = true;
    }
    if (!ok) {
        if (warned_.insert(name).second)
            Debug::LogWarning(Concat("UI: sprite '", name, "' could not be drawn; drawing a placeholder"));
        return PlaceholderLocked();
    }

    int x = 0, y = 0;
    size_t page = 0;
    for (; page < packers_.size(); ++page)
        if (packers_[page].Pack(w, h, x, y)) break;
    if (page == packers_.size()) {
        pages_.push_back(std::make_unique<UITexturePage>(kPageSize, kPageSize));
        packers_.emplace_back(kPageSize, kPageSize, 2);
        packers_.back().Pack(w, h, x, y);
    }
    UITexturePage& pg = *pages_[page];
    uint8_t* dst = pg.pixels();
    // dx and dy are on the page, sx and sy in the sprite. The loops go one pixel past each side:
    // with w = 4, sx = -1 reads column 0 and sx = 4 reads column 3, so a 4x4 sprite fills 6x6
    // pixels.
    auto put = [&](int dx, int dy, int sx, int sy) {
        std::memcpy(&dst[(size_t(dy) * kPageSize + size_t(dx)) * 4], &rgba[(size_t(sy) * w + size_t(sx)) * 4], 4);
    };
    // Copy, and repeat the edge pixels into the padding so filtering never bleeds neighbours in.
    for (int sy = -1; sy <= h; ++sy)
        for (int sx = -1; sx <= w; ++sx) put(x + sx, y + sy, std::clamp(sx, 0, w - 1), std::clamp(sy, 0, h - 1));
    pg.MarkDirty(x - 1, y - 1, w + 2, h + 2);

    auto data = std::make_unique<UISpriteData>();
    data->name = name;
    data->page = &pg;
    data->u0 = float(x) / kPageSize;
    data->v0 = float(y) / kPageSize;
    data->u1 = float(x + w) / kPageSize;
    data->v1 = float(y + h) / kPageSize;
    data->width = w;
    data->height = h;
    data->border = recipe.border;
    data->placeholder = placeholder;
    // The placeholder stays out of sprites_, and a static holds it because data dies on return.
    if (placeholder) {
        static UISpriteData scratch;
        scratch = *data;
        return scratch;
    }
    auto& slot = sprites_[name];
    slot = std::move(data);
    // Widgets showed the placeholder under this name until now.
    if (warned_.count(name)) ++version_;
    return *slot;
}

}  // namespace td

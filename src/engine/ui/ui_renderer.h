// The GL side of the UI pass: keeps every atlas page (sprites and glyphs alike) as one layer of a
// single array texture and draws a UIDrawList over whatever is in the framebuffer, one draw per
// run of commands that share a clip rectangle. Only used while a GL context is current.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui_draw_list.h"

namespace td {

class UIRenderer {
public:
    UIRenderer() = default;
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Draws into the current framebuffer of `viewport` pixels. Returns false if GL set-up failed.
    // With `only`, nothing outside that rectangle of the target is touched (what changed since
    // a kept picture of the last frame).
    bool Draw(const UIDrawList& list, Vector2 viewport, const UIRect* only = nullptr);
    // Sends every sprite and glyph page up and draws `list`, then one quad clipped and one not,
    // so nothing of it is first-use work in a later frame.
    void WarmUp(const UIDrawList& list, Vector2 viewport);
    // Deletes the textures of pages that no longer exist.
    void Release(const std::vector<uint64_t>& pageIds);
    int lastDrawCalls() const { return drawCalls_; }
    // Times the vertices and indices went to the GPU (a list drawn again unchanged does not).
    int listUploads() const { return listUploads_; }
    // Texture uploads since this renderer began: whole pages, and single changed rectangles.
    struct Uploads {
        int pages = 0, rects = 0;
    };
    Uploads uploads() const { return uploads_; }

    // Every page is stored in a layer this big (smaller pages use its top-left corner).
    static constexpr int kLayerSize = 1024;

private:
    bool Init();
    // A layer for `page` (kept until the page is released); -1 when it cannot be kept.
    int AssignLayer(const UITexturePage& page);
    // The page's layer with its pixels brought up to date; -1 when it has none.
    int LayerFor(const UITexturePage& page);
    bool GrowLayers(int needed);

    struct Tex {
        int layer = -1;
        uint64_t version = 0;  // 0: nothing of the page is on the GPU yet
    };
    bool initTried_ = false, ready_ = false;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, layerVbo_ = 0, array_ = 0;
    int uViewport_ = -1, uTex_ = -1;
    int maxLayers_ = 0;
    std::unordered_map<uint64_t, Tex> textures_;
    std::vector<uint64_t> layerOwner_;  // page id per layer, 0 when free
    std::vector<float> layerAttrib_;     // per vertex: layer (-1 untextured), u and v scale
    bool warnedFull_ = false;
    int drawCalls_ = 0;
    int listUploads_ = 0;
    uint64_t sentSerial_ = 0;
    std::vector<int> cmdLayers_;  // the layer each command of the list sent last samples
    Uploads uploads_;
};

}  // namespace td

// The GL side of the UI pass: uploads atlas pages as textures and draws a UIDrawList over
// whatever is in the framebuffer. Only used while a GL context is current.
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
    bool Draw(const UIDrawList& list, Vector2 viewport);
    // Deletes the textures of pages that no longer exist.
    void Release(const std::vector<uint64_t>& pageIds);
    int lastDrawCalls() const { return drawCalls_; }
    // Texture uploads since this renderer began: whole pages, and single changed rectangles.
    struct Uploads {
        int pages = 0, rects = 0;
    };
    Uploads uploads() const { return uploads_; }

private:
    bool Init();
    unsigned TextureFor(const UITexturePage& page);

    struct Tex {
        unsigned id = 0;
        uint64_t version = 0;
    };
    bool initTried_ = false, ready_ = false;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, white_ = 0;
    int uViewport_ = -1, uTex_ = -1;
    std::unordered_map<uint64_t, Tex> textures_;
    int drawCalls_ = 0;
    Uploads uploads_;
};

}  // namespace td

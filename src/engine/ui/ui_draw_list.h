// What the UI pass hands to the GPU: screen-pixel vertices (origin bottom-left), grouped into
// commands that share a texture page and a clip rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace td {

// How a fragment reads its page: full colour (sprites), or one channel as coverage (text fill in
// red, text outline in green) multiplied into the vertex colour.
enum class UIChannel : uint8_t { Rgba = 0, Red = 1, Green = 2 };

struct UIVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
    float channel;
};

struct UIDrawCommand {
    const UITexturePage* page = nullptr;
    bool clipped = false;
    UIRect clip;  // screen pixels
    uint32_t firstIndex = 0, indexCount = 0;
    uint32_t firstVertex = 0, vertexCount = 0;  // the vertices its indices use

    bool SameClip(bool otherClipped, const UIRect& r) const {
        if (clipped != otherClipped) return false;
        return !clipped || (clip.x == r.x && clip.y == r.y && clip.width == r.width && clip.height == r.height);
    }
};

class UIDrawList {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
        quadPages.clear();
    }
    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const UITexturePage* page, const Vector2 pos[4], const Vector2 uv[4], Color color, UIChannel channel,
                 bool clipped, const UIRect& clip);
    // Appends quads [first, first + count) of another list as they are, under this clip (a widget
    // that did not change keeps its quads from the last list).
    void CopyQuads(const UIDrawList& from, size_t first, size_t count, bool clipped, const UIRect& clip);
    size_t quadCount() const { return quadPages.size(); }
    // Changes whenever the list is built anew (never repeats), so the GPU copy can be kept.
    uint64_t serial() const { return serial_; }
    void NewSerial();

    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIDrawCommand> commands;
    std::vector<const UITexturePage*> quadPages;  // the page of each quad

private:
    void StartQuad(const UITexturePage* page, bool clipped, const UIRect& clip);
    uint64_t serial_ = 0;
};

}  // namespace td

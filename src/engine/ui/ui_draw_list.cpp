/*
 * Gathers UI quads into vertex and index arrays, batched into commands for drawing. Both ways of
 * adding a quad call StartQuad first, which opens a new command when the page or clip differs from
 * the last one, then append four vertices and six indices and grow that command's counts. Indices
 * count from the start of the whole vertex array, not from the command's firstVertex.
 */
#include "engine/ui/ui_draw_list.h"

#include <atomic>
#include <cmath>

namespace td {

namespace {
uint8_t Byte(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.f)); }
}  // namespace

void UIDrawList::NewSerial() {
    // Shared by all lists, so two lists never get the same serial; it starts at 1, which leaves 0
    // for a list not yet stamped.
    static std::atomic<uint64_t> next{1};
    serial_ = next++;
}

void UIDrawList::StartQuad(const UITexturePage* page, bool clipped, const UIRect& clip) {
    if (commands.empty() || commands.back().page != page || !commands.back().SameClip(clipped, clip)) {
        UIDrawCommand cmd;
        cmd.page = page;
        cmd.clipped = clipped;
        cmd.clip = clip;
        cmd.firstIndex = uint32_t(indices.size());
        cmd.firstVertex = uint32_t(vertices.size());
        commands.push_back(cmd);
    }
    // One entry per quad keeps quad q at vertices q * 4 to q * 4 + 3, which CopyQuads relies on.
    quadPages.push_back(page);
}

void UIDrawList::AddQuad(const UITexturePage* page, const Vector2 pos[4], const Vector2 uv[4], Color color,
                         UIChannel channel, bool clipped, const UIRect& clip) {
    StartQuad(page, clipped, clip);
    uint32_t base = uint32_t(vertices.size());
    uint8_t r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), a = Byte(color.a);
    for (int i = 0; i < 4; ++i) vertices.push_back({pos[i].x, pos[i].y, uv[i].x, uv[i].y, r, g, b, a, float(channel)});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
    commands.back().indexCount += 6;
    commands.back().vertexCount += 4;
}

void UIDrawList::CopyQuads(const UIDrawList& from, size_t first, size_t count, bool clipped, const UIRect& clip) {
    for (size_t q = first; q < first + count; ++q) {
        StartQuad(from.quadPages[q], clipped, clip);
        const uint32_t base = uint32_t(vertices.size());
        vertices.insert(vertices.end(), from.vertices.begin() + std::ptrdiff_t(q * 4),
                        from.vertices.begin() + std::ptrdiff_t(q * 4 + 4));
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + k);
        commands.back().indexCount += 6;
        commands.back().vertexCount += 4;
    }
}

}  // namespace td

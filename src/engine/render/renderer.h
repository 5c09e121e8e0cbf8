// The GL renderer, a world system: every frame it draws each enabled camera (in depth order)
// with the enabled mesh renderers and particle systems, lit by the first directional light with a
// shadow map, plus ambient and optional fog. It keeps to what GL 3.3 core and GLES 3.0 share.
// Needs a current GL context (a Window) and runs on the main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace td {

class Camera;
class Mesh;
class Material;

struct RenderStats {
    int drawCalls = 0;        // every draw issued, shadow passes included
    int shadowDrawCalls = 0;  // the part of drawCalls that went into the shadow map
    int triangles = 0;
    int shadowTriangles = 0;  // drawn into the shadow map (not in triangles)
    int shadowOneSidedTriangles = 0;  // of those, the closed casters' (only faces towards the light drawn)
    int culled = 0;           // renderers skipped by frustum culling, summed over cameras
    int cameras = 0;
    int meshUploads = 0;      // meshes sent to the GPU (new, or changed since last drawn)
    int shadowMapSize = 0;    // the side of the map this frame's shadows came from; 0: none drawn
    int shadowFilterTaps = 0; // compares per shadowed pixel this frame; 0: none drawn
    // Nothing drawn: the scene was as in the last frames, so their kept picture was copied.
    bool kept = false;
    // The overlay (the UI) was in that picture too, as it stands: nothing is drawn over it.
    bool overlayKept = false;
    // Only a part of the overlay changed: the last picture stands but for that rectangle.
    bool overlayPartial = false;
    bool shadowMapKept = false;  // casters and light as when the map was drawn: not drawn again
};

// The matrix that carries a model's normals into world space (up to length: shaders normalise).
// Cheap for rotations and scales along the model's axes; sheared matrices take the full inverse.
glm::mat3 NormalMatrix(const Matrix4x4& model);

class Renderer final : public WorldSystem {
public:
    // nullptr (with `error`) when shaders or buffers could not be made in the current context.
    static std::unique_ptr<Renderer> Create(std::string* error = nullptr);
    ~Renderer() override;

    void Render() override;
    bool Draws() const override { return true; }
    // Uploads every mesh of the scene (parked pooled ones too) and draws once under each state a
    // frame uses, so the driver builds its shader variants now rather than in a visible frame.
    void SceneLoaded(World& world) override;

    // Draw into an offscreen colour and depth target of this size instead of the window
    // (screenshots, tests). False when the driver refuses the target.
    bool UseOffscreenTarget(int width, int height);
    // The window's way: draw into a target of our own at the screen's size (made again when it
    // changes) and hand it to the window with one copy in `Present`. Our target keeps its
    // picture between frames, so a still frame redraws only what changed, and one with nothing
    // new sends nothing at all.
    void DrawIntoOwnTarget();
    // Copies this frame's picture into the window's back buffer; false (and nothing copied)
    // when nothing of it changed since the last present, unless `force` (the window was exposed).
    // Without an own target the frame was drawn into the back buffer already: true.
    bool Present(bool force = false);

    // The last frame's pixels as RGBA, top row first.
    bool ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height) const;

    // What is drawn over the scene after it (the UI) says, before the frame's render, what it
    // will draw (equal keys, equal pictures) and, after drawing, that it has. A picture whose
    // scene and overlay both stood still is kept whole and copied, and the overlay skips its
    // drawing while `overlayKept()`.
    // With `partial`, the overlay tells which rectangle of pixels (x, y, width, height; maybe
    // empty) is all that differs from its last frame's drawing; the scene standing still, only
    // that part is drawn again over the last picture, and `overlayLimit` hands it back.
    void SetOverlayKey(uint64_t key, bool partial = false, const int changed[4] = nullptr);
    void OverlayDrawn();
    bool overlayKept() const { return stats_.overlayKept; }
    bool overlayLimit(int rect[4]) const;

    const RenderStats& stats() const { return stats_; }
    int drawCalls() const { return stats_.drawCalls; }

    bool shadowsEnabled = true;
    // A scene that stands still is copied from the picture kept of it instead of drawn again.
    bool keepStillFrames = true;
    // Closed casters go into the shadow map with the faces turned from the light culled: the
    // same map, about half the triangles rasterised (off only to compare against).
    bool oneSidedClosedCasters = true;
    // Clears to this when no camera draws, so an empty scene is visibly not a broken one.
    Color noCameraColor{0.08f, 0.09f, 0.12f, 1.f};

private:
    Renderer() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace td

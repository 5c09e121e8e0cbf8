// How a surface draws: a colour (multiplied with vertex colours when they are used), lit by the
// scene's light and ambient or unlit, opaque or alpha blended.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace td {

class Material {
public:
    Material() = default;
    explicit Material(std::string n, Color c = Color::White()) : name(std::move(n)), color(c) {}

    std::string name;
    Color color = Color::White();
    bool vertexColors = true;
    bool lit = true;
    // Alpha blended, drawn after the opaque objects, back to front, without writing depth.
    bool transparent = false;
    // Back faces are skipped unless this is off (flat ribbons seen from below, say).
    bool cullBackFaces = true;
    bool receiveShadows = true;
    // Draws each quad as a soft round spot (particles).
    bool softDisc = false;

    static std::shared_ptr<Material> Lit(Color c = Color::White());
    static std::shared_ptr<Material> Unlit(Color c = Color::White());
    static std::shared_ptr<Material> Transparent(Color c = Color::White(), bool lit = false);
    // Used by renderers that were given no material.
    static const std::shared_ptr<Material>& Default();
};

}  // namespace td

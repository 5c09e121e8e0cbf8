/*
 * Makes materials for the common looks; each factory except Default returns a new object, so
 * changing one leaves the others alone.
 */
#include "engine/render/material.h"

namespace td {

std::shared_ptr<Material> Material::Lit(Color c) { return std::make_shared<Material>("Lit", c); }

std::shared_ptr<Material> Material::Unlit(Color c) {
    auto m = std::make_shared<Material>("Unlit", c);
    m->lit = false;
    return m;
}

std::shared_ptr<Material> Material::Transparent(Color c, bool lit) {
    auto m = std::make_shared<Material>("Transparent", c);
    m->lit = lit;
    m->transparent = true;
    m->receiveShadows = false;
    return m;
}

const std::shared_ptr<Material>& Material::Default() {
    // One instance is shared by all callers, so a change to it reaches each of them.
    static const std::shared_ptr<Material> m = std::make_shared<Material>("Default", Color(0.8f, 0.8f, 0.8f, 1.f));
    return m;
}

}  // namespace td

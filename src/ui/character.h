// A showroom model: dark while its car is locked, in its own colours once it is owned.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace td {

class Material;
class MeshRenderer;

class Character : public Behaviour {
public:
    std::vector<MeshRenderer*> charMeshes;
    bool isLock = false;
    // The plain lit look, taken when the component wakes, and the darkening look.
    std::shared_ptr<Material> shader;
    std::shared_ptr<Material> shaderBlack;

    void Awake() override;
    // Sets the flag and gives every mesh the matching look.
    void SetLock(bool locked);

private:
    void Apply();
};

}  // namespace td

// Small components the arena builder puts on an arena's objects.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

// On an arena's lighting object: switching it on brings the arena's ambient light and sky.
class ArenaLighting : public Behaviour {
public:
    Color ambient{0.5f, 0.52f, 0.58f, 1.f};
    Color sky{0.56f, 0.83f, 1.f, 1.f};
    void OnEnable() override;
};

// On an arena's root: switching the arena on makes its navigation mesh the one that answers.
class ArenaNavigation : public Behaviour {
public:
    std::string navMeshName;
    bool baked = false;  // the mesh was made and registered
    void OnEnable() override;
};

// A place where an explosive prop of the given kind stands ("barrel", "crate", "drum",
// "snowman"); the props themselves are placed on these by the crash items.
class PropSpot : public Behaviour {
public:
    std::string kind;
};

}  // namespace td

namespace td {

// Turns its object slowly about the vertical, so pickups catch the eye.
class Spinner : public Behaviour {
public:
    float degreesPerSecond = 90.f;
    void Update() override;
};

}  // namespace td

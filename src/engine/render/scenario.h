// Named scenes for screenshots: each builds the objects it needs into the world (and may script
// input or time). Later layers register their own; the app lists them in --help.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace td {

class World;

struct Scenario {
    std::string name;
    std::string description;
    std::function<void(World&)> build;
    // Frames to run before the picture is taken when --frames is not given.
    int defaultFrames = 30;
};

class Scenarios {
public:
    // A second registration under the same name replaces the first.
    static void Register(Scenario scenario);
    static const Scenario* Find(const std::string& name);
    static const std::vector<Scenario>& All();
};

// A lit, shadowed little scene of merged primitives with a particle fountain.
void RegisterDemoScenario();
void BuildDemoScene(World& world);

}  // namespace td

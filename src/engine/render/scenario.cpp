/*
 * Keeps named scenarios in one list, created on first use so that registration can run during
 * static initialisation.
 */
#include "engine/render/scenario.h"

namespace td {

namespace {
std::vector<Scenario>& TheScenarios() {
    static std::vector<Scenario> s;
    return s;
}
}  // namespace

void Scenarios::Register(Scenario scenario) {
    for (Scenario& s : TheScenarios())
        if (s.name == scenario.name) {
            s = std::move(scenario);
            return;
        }
    // Growing the vector may move its elements, so pointers from an earlier Find can dangle.
    TheScenarios().push_back(std::move(scenario));
}

const Scenario* Scenarios::Find(const std::string& name) {
    for (const Scenario& s : TheScenarios())
        if (s.name == name) return &s;
    return nullptr;
}

const std::vector<Scenario>& Scenarios::All() { return TheScenarios(); }

}  // namespace td

// The game scene's service objects: template lookup, object pools, profile store, interface
// sounds and the analytics settings, read from data/ and checked as they are read.
#pragma once

namespace td {

class World;

// Must run before anything that reads the profile: the template lookup wakes first, then the
// profile store. A bad data file throws a DataError naming file and field.
void BuildServices(World& world);

// Every template named by the catalogue (cars, computer cars, guns, health bar) and by the pool
// list is registered; else a DataError naming file and field. Run once the templates are.
void CheckTemplateReferences();

}  // namespace td

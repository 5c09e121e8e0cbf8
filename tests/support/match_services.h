// A match manager is built after what it cannot work without: the template lookup and the
// analytics hub. Tests that build a match manager of their own make them first with this.
#pragma once

namespace td {
class GameManager;
class GameObject;
class PrefabManager;
class World;
}  // namespace td

namespace td::testing {

// The world's template lookup (made empty, for the test to fill, when there is none) and its
// analytics hub; also inside a scene build, before either has woken.
PrefabManager& MatchServices(World& world);
// The match manager on `on`, after those (inside a build, `on` must be made after them too:
// parts are wired in the order their objects were made).
GameManager& AddMatchManager(GameObject& on);
// Those, then the match manager on an object of its own made after them.
GameManager& AddMatchManager(World& world);

}  // namespace td::testing

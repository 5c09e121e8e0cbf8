// Named pools of reusable objects (bullets, hit effects, explosions). Taking an object switches it
// on; giving it back switches it off and parks it under the pooler, so once the pools have grown
// to their peak nothing is created or destroyed during a match.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/service_ref.h"
#include "engine/core/wiring.h"

namespace td {

class ObjectPooler : public Behaviour {
public:
    struct PoolTemplate {
        std::string Name;  // the pool key; equals the template's name
        int preloadCount = 2;  // made in advance
        const td::Prefab* Prefab = nullptr;
    };

    struct PoolType {
        const td::Prefab* prefab = nullptr;
        // Every object ever made for the pool, oldest first. Itself active = out, inactive = free.
        std::vector<Ref<GameObject>> listGameObjects;

        // Where a take looks: the places in the list of copies that may be free, smallest on top
        // (each copy tells the pool when it is switched off; one found out again or destroyed is
        // dropped when met), and the free copies short of a child, looked at again at each take.
        std::vector<uint32_t> maybeFree;
        std::vector<uint8_t> listed;
        std::vector<uint32_t> shortOfChildren;
        void Watch(GameObject& copy, uint32_t place);
        void List(uint32_t place);
        void Unwatch();
    };

    // Called once the pools are filled; set per world.
    struct LoadedKey;
    static inline WorldValue<std::function<void()>, LoadedKey> PoolsLoadedCallback;

    std::vector<PoolTemplate> PooledObjects;
    std::map<std::string, PoolType, std::less<>> dictionaryPool;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitPoolTemplate(const std::string& poolKey, const td::Prefab* prefab, int initialSize);
    GameObject* GetPooledGameObject(const std::string& poolKey);
    GameObject* GetPooledGameObject(const std::string& poolKey, const Vector3& position, const Quaternion& rotation);
    void DestroyGameObject(GameObject* go);
    // Whether `go` was made by one of the pools.
    bool Owns(const GameObject& go) const;
    void DestroyGameObjectByPoolName(const std::string& poolKey);
    Routine LoadPoolsAsync();

    // The pool list of a pools file: {"pools": [{"name": template name, "spawnNum": n}, ...]}.
    // Templates are looked up by name in the Prefabs registry; an unknown one stays empty and is
    // reported when its turn to load comes.
    // More made up front than any match uses is a typo that costs seconds at every start.
    static constexpr int kMaxSpawnNum = 1000;
    // The list from pools.json: at least one pool, names unique and not empty. A name without a
    // template is left for the pool's own error at creation (the scene checks its own list).
    static std::vector<PoolTemplate> LoadPoolList(const DataNode& root);

    // Gives `who`'s object back to its world's pools; with no pooler (a test's own copy) the
    // object is switched off instead, which is what a pool does with a free object.
    static void ReturnOrSwitchOff(Component& who);

private:
    GameObject* Take(const std::string& poolKey, const Vector3* position, const Quaternion* rotation);
};

}  // namespace td

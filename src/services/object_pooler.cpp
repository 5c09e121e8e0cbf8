#include "services/object_pooler.h"

namespace td {

void ObjectPooler::Awake() {
    Register(*this);
    dictionaryPool.clear();
}

void ObjectPooler::Start() { StartCoroutine(LoadPoolsAsync()); }

void ObjectPooler::OnDestroy() { Unregister(*this); }

Routine ObjectPooler::LoadPoolsAsync() {
    for (size_t i = 0; i < PooledObjects.size(); ++i) {
        co_await WaitForSeconds(0.05f);
        if (i >= PooledObjects.size()) break;
        PoolTemplate t = PooledObjects[i];
        InitPoolTemplate(t.Name, t.Prefab, t.preloadCount);
    }
    if (PoolsLoadedCallback) PoolsLoadedCallback();
}

void ObjectPooler::InitPoolTemplate(const std::string& poolKey, const td::Prefab* prefab, int initialSize) {
    if (!prefab) {
        Debug::LogError("Cannot create pool " + poolKey + " with a null prefab");
        return;
    }
    PoolType& pool = dictionaryPool[poolKey];
    pool = PoolType{};
    pool.prefab = prefab;
    // Made objects wake (a pickup draws its look): none of that is a draw of the game's own.
    const Random::State keep = Random::GetState();
    struct Restore {
        Random::State state;
        ~Restore() { Random::SetState(state); }
    } restore{keep};
    for (int i = 0; i < initialSize; ++i) {
        GameObject* go = Instantiate(*prefab);
        if (!go) break;
        go->transform().SetParent(&transform());
        go->SetActive(false);
        pool.listGameObjects.emplace_back(go);
    }
}

GameObject* ObjectPooler::GetPooledGameObject(const std::string& poolKey) { return Take(poolKey, nullptr, nullptr); }

GameObject* ObjectPooler::GetPooledGameObject(const std::string& poolKey, const Vector3& position,
                                              const Quaternion& rotation) {
    return Take(poolKey, &position, &rotation);
}

GameObject* ObjectPooler::Take(const std::string& poolKey, const Vector3* position, const Quaternion* rotation) {
    auto it = dictionaryPool.find(poolKey);
    if (it == dictionaryPool.end()) {
        Debug::LogError("Trying to get pooled object " + poolKey + ", but the pool has not been created");
        return nullptr;
    }
    PoolType& pool = it->second;
    const int templateChildren = pool.prefab->childCount;
    GameObject* free = nullptr;
    for (const Ref<GameObject>& ref : pool.listGameObjects) {
        GameObject* go = ref.get();
        // Something destroyed a pooled object, or a child it needs: that one is never handed out
        // again (it would come back broken); the pool grows a whole copy instead.
        if (!go || go->activeSelf()) continue;
        if (templateChildren >= 0 && go->transform().childCount() < templateChildren) continue;
        free = go;
        break;
    }
    if (!free) {
        GameObject* made = position ? Instantiate(*pool.prefab, *position, *rotation) : Instantiate(*pool.prefab);
        if (made) pool.listGameObjects.emplace_back(made);
        return made;
    }
    free->transform().SetParent(nullptr);
    // Whatever was attached while it was out goes, last first, so it comes back as its template.
    while (templateChildren >= 0 && free->transform().childCount() > templateChildren) {
        Transform* last = free->transform().GetChild(free->transform().childCount() - 1);
        last->SetParent(nullptr);
        last->gameObject().SetActive(false);
    }
    if (position) {
        free->transform().SetPosition(*position);
        free->transform().SetRotation(*rotation);
    }
    free->SetActive(true);
    return free;
}

bool ObjectPooler::Owns(const GameObject& go) const {
    for (const auto& [name, pool] : dictionaryPool)
        for (const Ref<GameObject>& ref : pool.listGameObjects)
            if (ref.get() == &go) return true;
    return false;
}

void ObjectPooler::DestroyGameObject(GameObject* go) {
    if (!go || !go->IsAlive()) return;
    go->SetActive(false);
    go->transform().SetParent(&transform());
    go->transform().SetPosition(Vector3(0.f));
    go->transform().SetRotation(Quaternion(1.f, 0.f, 0.f, 0.f));
}

void ObjectPooler::ReturnOrSwitchOff(Component& who) {
    if (ObjectPooler* pool = Find<ObjectPooler>(who)) pool->DestroyGameObject(&who.gameObject());
    else who.gameObject().SetActive(false);
}

void ObjectPooler::DestroyGameObjectByPoolName(const std::string& poolKey) {
    auto it = dictionaryPool.find(poolKey);
    if (it == dictionaryPool.end()) {
        Debug::LogError("Trying to get pooled object " + poolKey + ", but the pool has not been created");
        return;
    }
    for (const Ref<GameObject>& ref : it->second.listGameObjects) {
        GameObject* go = ref.get();
        if (!go || !go->activeSelf()) continue;
        go->SetActive(false);
        go->transform().SetPosition(Vector3(0.f));
        go->transform().SetRotation(Quaternion(1.f, 0.f, 0.f, 0.f));
    }
}

std::vector<ObjectPooler::PoolTemplate> ObjectPooler::LoadPoolList(const DataNode& root) {
    std::vector<PoolTemplate> out;
    DataNode pools = root["pools"];
    if (pools.Size() == 0) pools.Fail("must list at least one pool");
    for (size_t i = 0; i < pools.Size(); ++i) {
        DataNode entry = pools[i];
        PoolTemplate t;
        t.Name = entry["name"].String();
        if (t.Name.empty()) entry["name"].Fail("must name a template");
        t.preloadCount = entry["spawnNum"].Int(2);
        if (t.preloadCount < 0) entry["spawnNum"].Fail("must not be negative");
        if (t.preloadCount > kMaxSpawnNum)
            entry["spawnNum"].Fail(Concat("expected 0 … ", kMaxSpawnNum, " objects made up front"));
        t.Prefab = Prefabs::Find(t.Name);
        out.push_back(std::move(t));
    }
    pools.RequireUniqueField("name");
    return out;
}

}  // namespace td

/*
 * Keeps a list of copies per pool key and hands out the free one that stands earliest in it,
 * making a new one when none is usable. A copy's place in that list is its identity: watching
 * makes the copy report its own switch-off, which puts the place on a heap, and a take draws from
 * there. Giving back is therefore just switching off, whoever does it. Places must stay valid, so
 * single copies are never removed from the list, even when destroyed.
 */
#include "services/object_pooler.h"

#include <algorithm>
#include <functional>

namespace td {

// The copy keeps the raw address of this PoolType, which holds because map nodes do not move;
// Unwatch must cut the link before the pool is cleared or reset. Only switching off is reported,
// so a copy that is off already is listed here at once.
void ObjectPooler::PoolType::Watch(GameObject& copy, uint32_t place) {
    if (listed.size() <= place) listed.resize(place + 1, 0);
    // Room for every copy up front: listing one later allocates nothing.
    maybeFree.reserve(listGameObjects.capacity());
    shortOfChildren.reserve(listGameObjects.capacity());
    copy.WatchActiveSelf(
        [](void* owner, uint32_t at, bool active) {
            if (!active) static_cast<PoolType*>(owner)->List(at);
        },
        this, place);
    if (!copy.activeSelf()) List(place);
}

// The flag keeps a place from entering the heap twice when its copy goes off, on and off again
// between takes. With std::greater the smallest place is in front: 5, 2, 7 gives 2.
void ObjectPooler::PoolType::List(uint32_t place) {
    if (listed[place]) return;
    listed[place] = 1;
    maybeFree.push_back(place);
    std::push_heap(maybeFree.begin(), maybeFree.end(), std::greater<>());
}

void ObjectPooler::PoolType::Unwatch() {
    for (const Ref<GameObject>& ref : listGameObjects)
        if (GameObject* go = ref.get()) go->WatchActiveSelf(nullptr, nullptr, 0);
}

void ObjectPooler::Awake() {
    Register(*this);
    // Must come before the clear, which frees the pools the copies point to.
    for (auto& [name, pool] : dictionaryPool) pool.Unwatch();
    dictionaryPool.clear();
}

void ObjectPooler::Start() { StartCoroutine(LoadPoolsAsync()); }

void ObjectPooler::OnDestroy() {
    // Copies that are out live on after the pooler: they stop telling it anything.
    for (auto& [name, pool] : dictionaryPool) pool.Unwatch();
    Unregister(*this);
}

Routine ObjectPooler::LoadPoolsAsync() {
    for (size_t i = 0; i < PooledObjects.size(); ++i) {
        co_await WaitForSeconds(0.05f);
        // The list is public and may have shrunk during the wait.
        if (i >= PooledObjects.size()) break;
        PoolTemplate t = PooledObjects[i];
        InitPoolTemplate(t.Name, t.Prefab, t.preloadCount);
    }
    // Reached even when some pools were refused for a null prefab.
    if (PoolsLoadedCallback) PoolsLoadedCallback();
}

void ObjectPooler::InitPoolTemplate(const std::string& poolKey, const td::Prefab* prefab, int initialSize) {
    if (!prefab) {
        Debug::LogError("Cannot create pool " + poolKey + " with a null prefab");
        return;
    }
    PoolType& pool = dictionaryPool[poolKey];
    // An existing pool is reset in place, at the same address: a former copy still watched would
    // list its old place in the new, shorter list. Former copies are not destroyed, only
    // forgotten.
    pool.Unwatch();
    pool = PoolType{};
    pool.prefab = prefab;
    // Made objects wake (a pickup draws its look): none of that is a draw of the game's own.
    const Random::State keep = Random::GetState();
    // Done in a destructor so the random state is put back on every way out, exceptions included.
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
        pool.Watch(*go, uint32_t(pool.listGameObjects.size() - 1));
    }
}

GameObject* ObjectPooler::GetPooledGameObject(const std::string& poolKey) { return Take(poolKey, nullptr, nullptr); }

GameObject* ObjectPooler::GetPooledGameObject(const std::string& poolKey, const Vector3& position,
                                              const Quaternion& rotation) {
    return Take(poolKey, &position, &rotation);
}

// Position and rotation are both given or both null. A negative child count in the template turns
// the child checks off.
GameObject* ObjectPooler::Take(const std::string& poolKey, const Vector3* position, const Quaternion* rotation) {
    auto it = dictionaryPool.find(poolKey);
    if (it == dictionaryPool.end()) {
        Debug::LogError("Trying to get pooled object " + poolKey + ", but the pool has not been created");
        return nullptr;
    }
    PoolType& pool = it->second;
    const int templateChildren = pool.prefab->childCount;
    // The first free copy in the list, as a walk down it would find: something destroyed a pooled
    // object, or a child it needs, and that one is never handed out again (it would come back
    // broken); the pool grows a whole copy instead.
    auto shortOfChildren = [&](const GameObject& go) {
        return templateChildren >= 0 && go.transform().childCount() < templateChildren;
    };
    uint32_t found = UINT32_MAX;
    while (!pool.maybeFree.empty()) {
        // Only looked at: a usable front stays on the heap until it is certain that no copy from
        // the short list beats it.
        const uint32_t at = pool.maybeFree.front();
        const GameObject* go = pool.listGameObjects[at].get();
        if (go && !go->activeSelf() && !shortOfChildren(*go)) {
            found = at;
            break;
        }
        std::pop_heap(pool.maybeFree.begin(), pool.maybeFree.end(), std::greater<>());
        pool.maybeFree.pop_back();
        pool.listed[at] = 0;
        // One that is out again lists itself when it is next switched off.
        if (go && !go->activeSelf() && std::find(pool.shortOfChildren.begin(), pool.shortOfChildren.end(), at) ==
                                            pool.shortOfChildren.end())
            pool.shortOfChildren.push_back(at);
    }
    bool fromShort = false;
    // This list is unordered, so all of it is walked. If the heap offers 4 and copies 6 and 2 have
    // their children back, 2 is taken and 4 stays on the heap.
    for (size_t k = 0; k < pool.shortOfChildren.size();) {
        const uint32_t at = pool.shortOfChildren[k];
        const GameObject* go = pool.listGameObjects[at].get();
        // The last entry fills the gap, and `k` stays put so that entry is checked too.
        if (!go || go->activeSelf()) {
            pool.shortOfChildren[k] = pool.shortOfChildren.back();
            pool.shortOfChildren.pop_back();
            continue;
        }
        if (at < found && !shortOfChildren(*go)) {
            found = at;
            fromShort = true;
        }
        ++k;
    }
    // A copy made here goes out active, so it reaches the heap only when first switched off.
    if (found == UINT32_MAX) {
        GameObject* made = position ? Instantiate(*pool.prefab, *position, *rotation) : Instantiate(*pool.prefab);
        if (made) {
            pool.listGameObjects.emplace_back(made);
            pool.Watch(*made, uint32_t(pool.listGameObjects.size() - 1));
        }
        return made;
    }
    if (fromShort) {
        std::erase(pool.shortOfChildren, found);
    } else {
        std::pop_heap(pool.maybeFree.begin(), pool.maybeFree.end(), std::greater<>());
        pool.maybeFree.pop_back();
        pool.listed[found] = 0;
    }
    GameObject* free = pool.listGameObjects[found].get();
    free->transform().SetParent(nullptr);
    // Whatever was attached while it was out goes, last first, so it comes back as its template.
    while (templateChildren >= 0 && free->transform().childCount() > templateChildren) {
        // An attached object that is itself a pooled copy becomes free in its own pool by being
        // switched off.
        Transform* last = free->transform().GetChild(free->transform().childCount() - 1);
        last->SetParent(nullptr);
        last->gameObject().SetActive(false);
    }
    // Posed before it is switched on, so whatever reacts to that sees the new place.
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

// Destroys nothing. Switching off is what frees a pooled copy; the rest parks it. An object from
// elsewhere is parked too but never handed out, and a second call lists nothing twice.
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

// Calls in every copy that is out. Unlike DestroyGameObject it leaves the parent alone; the next
// take detaches the copy anyway.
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
    // A repeated name would make the later entry reset the earlier one's pool.
    pools.RequireUniqueField("name");
    return out;
}

}  // namespace td

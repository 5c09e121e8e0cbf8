/*
 * Replaces the running scene with a registered one, at once or in two stages. Both ways end in
 * Activate, which clears the old scene and runs the builder on the calling thread. In the
 * asynchronous way a worker runs prepare and raises prepared_ as its last act; ProcessPending
 * polls that flag, joins the worker and activates. The registry, pending list and active name have
 * no lock, so they must stay on the main thread.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>
#include <exception>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace td {

namespace {
std::map<std::string, SceneBuilder>& Builders() {
    static std::map<std::string, SceneBuilder> b;
    return b;
}
std::vector<std::shared_ptr<AsyncOperation>>& Pending() {
    static std::vector<std::shared_ptr<AsyncOperation>> p;
    return p;
}
std::string& ActiveName() {
    static std::string n;
    return n;
}
int gNextScene = 1;

// ActiveSceneName() already answers the new name while build runs. An exception from build passes
// to the caller, by which time the old scene's objects have been destroyed.
void Activate(World& world, const std::string& name, const SceneBuilder& builder, std::shared_ptr<void> prepared) {
    int old = world.activeScene();
    world.DestroySceneObjects(old);
    world.SetActiveScene(gNextScene++);
    ActiveName() = name;
    {
        World::LifecycleBatch batch(world);
        if (builder.build) builder.build(world, std::move(prepared));
    }
    world.SceneLoaded();
}
}  // namespace

AsyncOperation::~AsyncOperation() {
    // The worker writes through a raw pointer to this object, so it must finish before the members
    // go.
    if (worker_.joinable()) worker_.join();
}

std::string AsyncOperation::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void SceneManager::Register(const std::string& name, SceneBuilder builder) { Builders()[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return Builders().count(name) != 0; }

const std::string& SceneManager::ActiveSceneName() { return ActiveName(); }

bool SceneManager::LoadScene(const std::string& name) {
    auto it = Builders().find(name);
    World* world = World::Current();
    if (it == Builders().end() || !world) {
        Debug::LogError(Concat("scene '", name, "' is not registered"));
        return false;
    }
    std::shared_ptr<void> prepared;
    // Runs before Activate, so if prepare throws the current scene stays as it was.
    if (it->second.prepare) {
        try {
            prepared = it->second.prepare([](float) {});
        } catch (const std::exception& e) {
            Debug::LogError(e.what());
            return false;
        }
    }
    try {
        Activate(*world, name, it->second, std::move(prepared));
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
        return false;
    }
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    auto it = Builders().find(name);
    if (it == Builders().end()) {
        op->error_ = Concat("scene '", name, "' is not registered");
        op->failed_ = true;
        Debug::LogError(op->error_);
        return op;
    }
    auto prepare = it->second.prepare;
    if (!prepare) {
        // Nothing to do off the main thread: ready at once, waiting only for activation.
        op->progress_ = 0.9f;
        op->prepared_ = true;
        Pending().push_back(op);
        return op;
    }
    // Not a shared_ptr: if the worker held the last one, the destructor would run on the worker
    // and try to join itself.
    AsyncOperation* raw = op.get();
    op->worker_ = std::thread([raw, prepare] {
        try {
            std::shared_ptr<void> result;
            // A reported 0.5 shows as 0.45; the last tenth is left for activation.
            result = prepare([raw](float p) { raw->progress_ = 0.9f * std::clamp(p, 0.f, 1.f); });
            std::lock_guard<std::mutex> lock(raw->mutex_);
            raw->result_ = std::move(result);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(raw->mutex_);
            raw->error_ = e.what();
            raw->failed_ = true;
        } catch (...) {
            std::lock_guard<std::mutex> lock(raw->mutex_);
            raw->error_ = "scene load failed";
            raw->failed_ = true;
        }
        if (!raw->failed_) raw->progress_ = 0.9f;
        // Stored last: once ProcessPending sees it, failed_ and the result or error are final and
        // the join has almost nothing to wait for.
        raw->prepared_ = true;
    });
    Pending().push_back(op);
    return op;
}

void SceneManager::ProcessPending(World& world) {
    auto& pending = Pending();
    for (size_t i = 0; i < pending.size();) {
        auto op = pending[i];
        if (!op->prepared_) {
            ++i;
            continue;
        }
        if (op->worker_.joinable()) op->worker_.join();
        if (op->failed_) {
            Debug::LogError(op->error());
            pending.erase(pending.begin() + long(i));
            continue;
        }
        if (!op->allowSceneActivation) {
            ++i;
            continue;
        }
        // Taken out before build runs, since a builder may itself append a load. The index stays
        // put because the next entry has moved into its place.
        pending.erase(pending.begin() + long(i));
        auto it = Builders().find(op->scene_);
        std::shared_ptr<void> result;
        {
            std::lock_guard<std::mutex> lock(op->mutex_);
            result = std::move(op->result_);
        }
        try {
            Activate(world, op->scene_, it->second, std::move(result));
        } catch (const std::exception& e) {
            {
                std::lock_guard<std::mutex> lock(op->mutex_);
                op->error_ = e.what();
            }
            op->failed_ = true;
            Debug::LogError(e.what());
            continue;
        }
        op->progress_ = 1.f;
        op->done_ = true;
    }
}

void SceneManager::Reset() {
    // Joined here and not left to the destructor, because a caller may still hold the operation.
    for (auto& op : Pending())
        if (op->worker_.joinable()) op->worker_.join();
    Pending().clear();
    ActiveName().clear();
}

void SceneManager::ClearRegistrations() { Builders().clear(); }

}  // namespace td

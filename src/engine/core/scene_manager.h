// Scenes are registered builders. Loading one destroys the previous scene's root objects (except
// those kept with DontDestroyOnLoad) and runs the builder. The asynchronous load does the heavy
// CPU work on a worker thread and activates on the main thread at the end of a frame.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace td {

class World;

struct SceneBuilder {
    // Optional: CPU-only work on a worker thread (no objects, no GL). Reports progress in [0, 1].
    // Throwing fails the load with the exception's message.
    std::function<std::shared_ptr<void>(const std::function<void(float)>& progress)> prepare;
    // Main thread: makes the scene's objects from what prepare returned.
    std::function<void(World& world, std::shared_ptr<void> prepared)> build;
};

class AsyncOperation {
public:
    ~AsyncOperation();
    // 0 … 0.9 while loading; holds at 0.9 while activation is held back; 1 when done.
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool allowSceneActivation = true;
    // Set when the load failed; the scene is not activated and isDone stays false.
    bool failed() const { return failed_.load(); }
    std::string error() const;
    const std::string& sceneName() const { return scene_; }

private:
    friend class SceneManager;
    std::string scene_;
    std::atomic<float> progress_{0.f};
    std::atomic<bool> prepared_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    mutable std::mutex mutex_;
    std::string error_;
    std::shared_ptr<void> result_;
    std::thread worker_;
};

class SceneManager {
public:
    static void Register(const std::string& name, SceneBuilder builder);
    static bool IsRegistered(const std::string& name);
    // Loads at once on the calling (main) thread. False with a log line when unknown or failed.
    static bool LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static const std::string& ActiveSceneName();

    // Called by the world at the end of each frame: activates finished loads.
    static void ProcessPending(World& world);
    // Forgets pending loads (joining their workers) and the active name; keeps registrations.
    static void Reset();
    static void ClearRegistrations();
};

}  // namespace td

#pragma once

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "platform/engine/RunContext.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Scene.h"

namespace yf {

// The runs whose scenes the game's singletons serve: those of the live engines, newest last.
// The singletons' static state is the game's own design; this is its one link to the runs.
class SingletonRuns {
public:
    // The newest live run, or null.
    static RunContext* Newest();
};

// Base of the scene-wide managers: `class GameManager : public Singleton<GameManager>`. The static
// state is separate for every T. Nothing registers itself: Instance finds the scene's T on first
// use (or after the one it had was destroyed with its scene) and makes one only as a fall-back.
//
// Instance returns nullptr once the application quits. Callers must not dereference it blindly:
//   GameManager::WithInstance([](GameManager& gm) { gm.Fail(); });
//   if (GameManager* gm = GameManager::Instance()) gm->Fail();
template <class T>
class Singleton : public Component {
public:
    // The scene's T: the one handed out before while it lives, else the first active T in scene
    // order of the newest live engine, else a new T on a new object "(singleton) <T>". nullptr once
    // the application quits (or with no engine running); then nothing is made.
    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        ListenOnce();
        if (T* live = _instance.Get()) return live;
        RunContext* run = SingletonRuns::Newest();
        if (!run || !run->scene) return nullptr;
        Scene& scene = *run->scene;
        _instance = Ref<T>(scene.template FindObjectOfType<T>());
        if (!_instance) {
            GameObject& object = scene.CreateObject("");
            // Its Awake runs here, under the lock (which is re-entrant for that reason).
            _instance = Ref<T>(&object.template AddComponent<T>());
            object.SetName("(singleton) " + std::string(T::kTypeName));
        }
        return _instance.Get();
    }

    // Runs fn(T&) when there is an instance; false (and nothing done) during shut-down.
    template <class F>
    static bool WithInstance(F&& fn) {
        T* instance = Instance();
        if (!instance) return false;
        std::forward<F>(fn)(*instance);
        return true;
    }

    // Managers that override this must call Singleton<T>::OnApplicationQuit.
    void OnApplicationQuit() override {
        ListenOnce();
        applicationIsQuitting = true;
    }

    // Per-T state, public so tests and tools can see it; game code goes through Instance.
    // A destroyed component counts as empty: Ref resolves through its run's handle test.
    static inline Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    // Atomic so the test made before taking the lock is well defined.
    static inline std::atomic<bool> applicationIsQuitting{false};

private:
    // The state belongs to one run: a new engine clears it, so a quit run leaves no trace, and an
    // engine that goes takes its instance along.
    static void ListenOnce() {
        static const bool listening = [] {
            ListenToRuns(
                [](RunContext&) {
                    std::lock_guard<std::recursive_mutex> guard(_lock);
                    _instance.Reset();
                    applicationIsQuitting = false;
                },
                [](RunContext& run) {
                    std::lock_guard<std::recursive_mutex> guard(_lock);
                    if (_instance.raw.object.run == &run) _instance.Reset();
                });
            return true;
        }();
        (void)listening;
    }
};

}  // namespace yf

#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Scene.h"

namespace yf {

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
    // order, else a new T on a new object "(singleton) <T>". nullptr once the application quits
    // (or with no engine running); then nothing is made.
    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        RegisterRunResetOnce();
        if (T* live = _instance.Get()) return live;
        Engine* engine = Engine::CurrentOrNull();
        if (!engine) return nullptr;
        Scene& scene = engine->scene();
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
        RegisterRunResetOnce();
        applicationIsQuitting = true;
    }

    // Per-T state, public so tests and tools can see it; game code goes through Instance.
    // A destroyed component counts as empty: Ref resolves through the engine's handle test.
    static inline Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    // Atomic so the test made before taking the lock is well defined.
    static inline std::atomic<bool> applicationIsQuitting{false};

private:
    // The state belongs to one run; a new Engine clears it so a quit run leaves no trace.
    static void RegisterRunResetOnce() {
        static const bool registered = [] {
            RegisterRunReset([] {
                std::lock_guard<std::recursive_mutex> guard(_lock);
                _instance.Reset();
                applicationIsQuitting = false;
            });
            return true;
        }();
        (void)registered;
    }
};

}  // namespace yf

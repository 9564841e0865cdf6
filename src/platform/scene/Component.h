#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/scene/Handle.h"

namespace yf {

class GameObject;
class Transform;
class Reflector;
class Gizmos;
class ContentCheck;
class Scene;
class RoutineHandle;
class Routine;

// A small number per component class, handed out in the order the classes are first used.
uint32_t NewComponentTypeId();

// Names a component class for the content files, the registry and the singleton fall-back names,
// numbers it for the finds, and tells whether it (or a base below Component) overrides Update.
#define YF_COMPONENT(T)                                                                     \
public:                                                                                     \
    static constexpr std::string_view kTypeName = #T;                                       \
    static inline const uint32_t kTypeId = ::yf::NewComponentTypeId();                      \
    std::string_view TypeName() const override { return kTypeName; }                        \
    uint32_t TypeId() const override { return kTypeId; }                                    \
    bool OverridesUpdate() const override {                                                 \
        return !std::is_same_v<decltype(&T::Update), void (::yf::Component::*)()>;          \
    }

// Base of every behaviour. The engine calls a hook only on components that override it; each
// comment says when. Structural changes made inside a hook (destroy, scene load) take effect at
// the end of the frame.
class Component {
public:
    virtual ~Component() = default;
    virtual std::string_view TypeName() const = 0;
    // The class's number (YF_COMPONENT gives one); kNoTypeId for a class without.
    static constexpr uint32_t kNoTypeId = 0;
    virtual uint32_t TypeId() const { return kNoTypeId; }
    // Whether Update does anything; the engine leaves the others out of its update pass.
    virtual bool OverridesUpdate() const { return true; }

    // Right after the component is made and its settings are filled (for a clone: after the
    // whole tree is built and its references resolved, before the clone call returns).
    virtual void Awake() {}
    // Once, at the start of the first frame in which its object is active.
    virtual void Start() {}
    // Every frame while the object is active in the hierarchy and the component enabled.
    virtual void Update() {}
    // A trigger contact began between a collider of this object and one of `other`.
    virtual void OnTriggerEnter(GameObject& other) { (void)other; }
    // The pointer went down on a collider of this object.
    virtual void OnPointerDown() {}
    // The pointer that went down on this object's collider was released, wherever it was released.
    virtual void OnPointerUp() {}
    // The application is quitting; called on every component once.
    virtual void OnApplicationQuit() {}
    // Editor drawing; only when the editor view is on.
    virtual void OnDrawGizmos(Gizmos& gizmos) { (void)gizmos; }
    // The object is being destroyed (end of frame, or its scene is unloaded).
    virtual void OnDestroy() {}
    // Lists the settings that content files may fill in.
    virtual void Reflect(Reflector& r) { (void)r; }
    // Content validation only, once the whole scene or template is built and no fault was found:
    // reports what would keep the game from running that no single setting shows.
    virtual void CheckContent(ContentCheck& check) const { (void)check; }

    GameObject& gameObject() const { return *owner_; }
    // Both inline (defined with GameObject, which this header brings in at its end): most
    // components' Update reaches its transform or the run's time through them every frame.
    inline Transform& transform() const;
    // The scene of this component's object: its way to the run's time, random numbers, tweens,
    // physics and input.
    inline Scene& scene() const;
    ComponentHandle handle() const;
    bool enabled = true;
    bool started() const { return started_; }

    // Starts a timed routine owned by this component; it runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    // Ends every routine of this component without running it further.
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    GameObject* owner_ = nullptr;
    uint32_t slot_ = 0;
    bool started_ = false;
    bool awoken_ = false;
};

template <class T>
Ref<T>::Ref(T* c) {
    if (c) raw = static_cast<const Component*>(c)->handle();
}

}  // namespace yf

// After Component, so that GameObject (which includes this header) is complete wherever a
// component is, for the inline accessors above.
#include "platform/scene/GameObject.h"

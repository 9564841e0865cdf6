#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Transform.h"

namespace yf {

class Scene;

// A scene object: name, tag, activation, its transform and its components in the order they were
// added. Objects are made and destroyed only through the Scene.
class GameObject {
public:
    GameObject(Scene& scene, ObjectHandle handle, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Scene& scene() const { return *scene_; }
    ObjectHandle handle() const { return handle_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) {
        name_ = std::move(name);
        nameHashed_ = false;
        transform_.NoteChange();
    }
    // A 64-bit hash of the name (FNV-1a over its bytes), worked out once per name: the simulator's
    // state hash reads it every frame.
    uint64_t nameHash() const {
        if (!nameHashed_) {
            uint64_t h = 0xcbf29ce484222325ull;
            for (unsigned char ch : name_) h = (h ^ ch) * 0x100000001b3ull;
            nameHash_ = h;
            nameHashed_ = true;
        }
        return nameHash_;
    }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // Collision layer, 0..31. Ray casts skip kIgnoreRaycastLayer.
    static constexpr int kIgnoreRaycastLayer = 2;
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return active_; }
    // It and all its ancestors are active.
    bool activeInHierarchy() const;
    // The same answer, for a caller that has the scene's activation count at hand (a pass over
    // many objects reads it once per object without a call).
    bool activeInHierarchy(uint64_t activations) const {
        return activeAnsweredAt_ == activations ? activeInHierarchy_ : AnswerActiveInHierarchy();
    }
    void SetActive(bool active);
    // Marked for destruction at the end of the frame (it still resolves until then).
    bool isDestroying() const { return destroying_; }
    // Active in the hierarchy and not marked for destruction, what the update pass asks of every
    // component's object, for a caller with the scene's activation count at hand: one compare
    // while the kept answer holds.
    bool UpdatesAt(uint64_t activations) const {
        if (updatesAt_ == activations) return true;
        if (destroying_ || !activeInHierarchy(activations)) return false;
        updatesAt_ = activations;
        return true;
    }

    // Makes a component, attaches it and runs its Awake at once.
    template <class T>
    T& AddComponent() {
        auto owned = std::make_unique<T>();
        T& c = *owned;
        Attach(std::move(owned));
        RunAwake(c);
        return c;
    }
    // Attaches without Awake; builders that fill settings first call Awake themselves.
    Component& Attach(std::unique_ptr<Component> component);
    // Room for `count` components in all, for a builder that knows how many it attaches.
    void ReserveComponents(size_t count) { components_.reserve(count); }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = As<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = As<T>(c.get())) out.push_back(t);
        return out;
    }
    // The component as a T, or nullptr: dynamic_cast's answer, which for a numbered class is
    // asked once per class and kept (a component's class never changes).
    template <class T>
    static T* As(Component* c) {
        if constexpr (!std::is_base_of_v<Component, T>) {
            return dynamic_cast<T*>(c);
        } else {
            const uint32_t id = c->TypeId();
            if constexpr (requires { T::kTypeId; })
                if (id == T::kTypeId) return static_cast<T*>(c);
            // 0: not asked yet, 1: not a T, 2: a T.
            thread_local std::array<uint8_t, kTypeIdsKnown> known{};
            if (id == Component::kNoTypeId || id >= known.size()) return dynamic_cast<T*>(c);
            uint8_t& k = known[id];
            if (!k) k = dynamic_cast<T*>(c) ? 2 : 1;
            return k == 2 ? static_cast<T*>(c) : nullptr;
        }
    }
    // This object first, then its descendants depth first; inactive objects are skipped unless
    // includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : transform_.children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // This object first, then its ancestors from the nearest up.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->transform_.parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    static constexpr size_t kTypeIdsKnown = 256;
    friend class Scene;
    friend class Transform;
    void RunAwake(Component& c);
    // activeInHierarchy when the kept answer is out of date: a walk up to the first kept answer.
    bool AnswerActiveInHierarchy() const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool destroying_ = false;
    // What the state hash reads of a changed object (its flag, name hash and slot index), with
    // the scene pointer that posing reads, lies just before the transform, which holds the rest.
    mutable bool nameHashed_ = false;
    bool active_ = true;
    // activeInHierarchy's last answer, and the scene's activation count when it was given.
    mutable bool activeInHierarchy_ = false;
    mutable uint64_t nameHash_ = 0;
    mutable uint64_t activeAnsweredAt_ = 0;
    // The activation count at which UpdatesAt last answered yes; 0 for none. The answer holds
    // while the count stays, as marking an object for destruction (never undone) sets it back.
    mutable uint64_t updatesAt_ = 0;
    ObjectHandle handle_;
    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const { return owner_->transform(); }
inline Scene& Component::scene() const { return owner_->scene(); }

}  // namespace yf

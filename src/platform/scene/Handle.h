#pragma once

#include <cstdint>

#include "platform/engine/RunContext.h"

namespace yf {

class GameObject;
class Component;

// A reference to a scene object: a slot index plus the serial the object got when it was made,
// and the run it belongs to, which it resolves against (the run's current scene). Serials are
// never reused, so a handle to a destroyed object (or to an object of an unloaded
// scene) resolves to nothing. The default handle is empty.
struct ObjectHandle {
    uint32_t index = 0;
    uint32_t serial = 0;
    const RunContext* run = nullptr;

    // The object, or nullptr once it has been destroyed (or for the empty handle). Read in place
    // from the run's object table, as Scene::Resolve reads it.
    GameObject* Get() const {
        if (serial == 0 || !run || index >= run->objects.count) return nullptr;
        const ObjectSlot& slot = run->objects.slots[index];
        return slot.serial == serial ? slot.object.get() : nullptr;
    }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    bool IsEmpty() const { return serial == 0; }
    void Reset() { *this = {}; }
    // Serials are unique in the process, so they alone tell objects apart.
    bool operator==(const ObjectHandle& o) const { return index == o.index && serial == o.serial; }
};

// Untyped reference to a component: the object that carries it and the component's place among
// that object's components (components are never removed from a living object, so it is stable).
struct ComponentHandle {
    ObjectHandle object;
    uint32_t slot = 0;

    // The component, or nullptr once its object has gone (or for the empty handle). Read in place
    // from the run's object table, like the object handle.
    Component* Get() const {
        if (object.serial == 0 || !object.run || object.index >= object.run->objects.count) return nullptr;
        const ObjectSlot& s = object.run->objects.slots[object.index];
        if (s.serial != object.serial) return nullptr;
        const std::vector<std::unique_ptr<Component>>& list = *s.components;
        return slot < list.size() ? list[slot].get() : nullptr;
    }
    bool operator==(const ComponentHandle&) const = default;
};

// Typed component reference, resolved on every use.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* c);  // NOLINT: taking a reference to a live component is the common case
    Ref(const T& c) : Ref(const_cast<T*>(&c)) {}

    T* Get() const { return static_cast<T*>(raw.Get()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() { raw = {}; }
    bool operator==(const Ref& o) const { return raw == o.raw; }
    ObjectHandle object() const { return raw.object; }

    ComponentHandle raw;
};

}  // namespace yf

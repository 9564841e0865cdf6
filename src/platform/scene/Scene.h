#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/RunContext.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/SceneOrder.h"

namespace yf {

// Owns every object of one loaded scene. Destruction is deferred: Destroy marks an object and its
// descendants, and they go in FlushDestroyed at the end of the frame.
//
// A scene is the one way its components reach their run: `scene().time()`, `.random()`,
// `.tweens()`, `.physics()`, `.input()` and the others below. Run control (scene loads, frame rate,
// quitting) is on `engine()`.
class Scene {
public:
    explicit Scene(RunContext& run, std::string name = "Scene");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *run_->engine; }
    const FrameTime& time() const { return run_->time; }
    Random& random() const { return *run_->random; }
    TweenManager& tweens() const { return *run_->tweens; }
    PhysicsWorld& physics() const { return *run_->physics; }
    InputSystem& input() const { return *run_->input; }
    RoutineScheduler& routines() const { return *run_->routines; }
    Analytics& analytics() const { return *run_->analytics; }
    IntStore& store() const { return *run_->store; }
    MaterialLibrary& materials() const { return *run_->materials; }
    RunState& runState() const { return run_->state; }
    RunContext& run() const { return *run_; }
    const std::string& name() const { return name_; }

    // A new empty object, a root unless a parent is given (then its last child).
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Builds a clone of `tpl` as a root at the given world pose; every component of the new tree
    // has run Awake when this returns.
    GameObject& Clone(const ObjectTemplate& tpl, Vector3 position, Quaternion rotation);
    GameObject& Clone(const TemplateRef& tpl, Vector3 position, Quaternion rotation) {
        return Clone(*tpl.tpl, position, rotation);
    }
    // Runs Awake on every not yet awake component of the tree, in scene order.
    void AwakeTree(GameObject& root);
    // Marks the object and its descendants; they are removed at the end of the frame.
    void Destroy(GameObject& object);

    GameObject* Resolve(ObjectHandle h) const {
        if (h.serial == 0 || h.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[h.index];
        return slot.serial == h.serial ? slot.object.get() : nullptr;
    }
    const std::vector<GameObject*>& roots() const { return roots_; }
    // More than the slot index (ObjectHandle::index) of every live object.
    size_t slotCount() const { return slots_.size(); }
    size_t objectCount() const { return liveCount_; }
    // Moves whenever an object gains a component or leaves or changes its parent: while it stays,
    // GetComponentInParent answers as before.
    uint64_t lineageVersion() const { return lineage_; }
    // Moves whenever an object's active flag or its parent changes: while it stays, every
    // activeInHierarchy answers as before.
    uint64_t activations() const { return activations_; }

    // Every object in scene order: roots in order, each followed by its descendants depth first.
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;
    // The same order as a list, kept until the tree or a component list changes; a change made
    // while a caller walks it takes effect at the next call.
    const std::vector<GameObject*>& ObjectsInOrder() const { return order_.Objects(roots_); }
    // The components whose class overrides Update, in scene order, kept the same way.
    const std::vector<Component*>& UpdateOrder() const { return order_.Updates(roots_); }
    // The objects of ObjectsInOrder as slot index and serial, `index | serial << 32`.
    const std::vector<uint64_t>& OrderKeys() const { return order_.Keys(roots_); }
    // Counts changes of the order (objects made, removed or moved, components added).
    uint64_t orderVersion() const { return order_.version(); }

    // The change journal, for a reader that keeps per-object values of its own (the simulator's
    // state hash) and would otherwise visit every object to find what changed: the objects whose
    // local position, rotation or scale (to other bits), active flag or name changed since the
    // journal was last cleared, each once (a name set anew counts). A removed object leaves it, so
    // it holds live objects only, at most every one of them; objects made since then are not in it
    // unless such a value was set on them.
    const std::vector<GameObject*>& changedObjects() const { return changed_; }
    void ClearChanged();
    // Hands each object of the journal to `read` (which must change nothing it holds), then
    // clears it: ClearChanged in the same pass, for a reader that visits every one anyway.
    template <class Read>
    void ReadAndClearChanged(Read&& read) {
        for (GameObject* o : changed_) {
            read(*o);
            o->transform_.journalIndex_ = Transform::kNotInJournal;
        }
        changed_.clear();
        ++changesCleared_;
    }
    // Counts the times the journal was cleared, so that a reader tells whether someone else did.
    uint64_t changesCleared() const { return changesCleared_; }
    // Unique in the process: a reader tells a new scene from the one it read before at the same address.
    uint64_t serial() const { return serial_; }
    // The first component of type T on an active object, in scene order.
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        VisitUntil([&](GameObject& o) {
            if (!o.activeInHierarchy()) return false;
            found = o.GetComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    // First object with this name in scene order (active or not), or nullptr.
    GameObject* FindByName(std::string_view name) const;

    // Removes what was marked; runs OnDestroy and ends the routines of what goes.
    void FlushDestroyed();
    // Destroys everything at once (scene unload). Never throws: out of memory it still frees
    // everything, without OnDestroy.
    void DestroyAll() noexcept;

private:
    friend class Transform;
    using Slot = ObjectSlot;
    bool VisitUntil(const std::function<bool(GameObject&)>& fn) const;
    friend class GameObject;
    // Inline for the objects a frame moves; a full journal is grown and joined out of line, so
    // the inline part saves no registers and makes no calls.
    void NoteChange(GameObject& o) {
        if (changed_.size() == changed_.capacity()) [[unlikely]] {
            NoteChangeMakingRoom(o);
            return;
        }
        o.transform_.journalIndex_ = static_cast<uint32_t>(changed_.size());
        changed_.push_back(&o);
    }
    void NoteChangeMakingRoom(GameObject& o);
    void LeaveJournal(GameObject& o);
    void MarkTree(GameObject& o);
    void Remove(GameObject& o);
    void UnlinkFromParent(GameObject& o);

    RunContext* run_;
    std::string name_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<GameObject*> roots_;
    std::vector<ObjectHandle> pendingDestroy_;
    size_t liveCount_ = 0;
    SceneOrder order_;
    // Counts changes of an active flag or of a parent, against which objects keep their
    // activeInHierarchy answers.
    uint64_t activations_ = 1;
    uint64_t lineage_ = 1;
    std::vector<GameObject*> changed_;
    uint64_t changesCleared_ = 0;
    uint64_t serial_;
};

}  // namespace yf

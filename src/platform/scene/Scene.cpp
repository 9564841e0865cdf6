#include "platform/scene/Scene.h"

#include <algorithm>

#include <atomic>
#include <new>

#include "platform/engine/Routine.h"

namespace yf {

namespace {
// Serials are unique across every scene and engine of the process, so a handle never matches an
// object made after its own object went. An id source, not run state: no run reads another's.
std::atomic<uint32_t> gNextSerial{1};
std::atomic<uint64_t> gNextSceneSerial{1};
}  // namespace

Scene::Scene(RunContext& run, std::string name)
    : run_(&run), name_(std::move(name)), serial_(gNextSceneSerial.fetch_add(1)) {}

Scene::~Scene() { DestroyAll(); }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        // The run's handles read the table where it now lies.
        if (run_->scene == this) run_->objects = {slots_.data(), slots_.size()};
    }
    uint32_t serial = gNextSerial.fetch_add(1);
    slots_[index].serial = serial;
    slots_[index].object = std::make_unique<GameObject>(*this, ObjectHandle{index, serial, run_}, std::move(name));
    GameObject& o = *slots_[index].object;
    slots_[index].components = &o.components_;
    if (parent) {
        o.transform_.parent_ = parent;
        parent->transform_.children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    ++liveCount_;
    order_.ObjectMade(o);
    return o;
}

GameObject& Scene::Clone(const ObjectTemplate& tpl, Vector3 position, Quaternion rotation) {
    GameObject& root = tpl.Build(*this, nullptr);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    AwakeTree(root);
    return root;
}

void Scene::AwakeTree(GameObject& root) {
    // Collect first: Awake may add objects or components.
    std::vector<ComponentHandle> order;
    auto walk = [&order](auto& self, GameObject& o) -> void {
        for (auto& c : o.components_) order.push_back(c->handle());
        for (GameObject* child : o.transform_.children_) self(self, *child);
    };
    walk(walk, root);
    for (ComponentHandle h : order)
        if (Component* c = h.Get()) c->owner_->RunAwake(*c);
}

void Scene::MarkTree(GameObject& o) {
    o.destroying_ = true;
    o.updatesAt_ = 0;
    for (GameObject* c : o.transform_.children_) MarkTree(*c);
}

void Scene::Destroy(GameObject& object) {
    if (object.destroying_) return;
    MarkTree(object);
    pendingDestroy_.push_back(object.handle());
}

void Scene::NoteChangeMakingRoom(GameObject& o) {
    // Room for every live object at once, so a frame that changes more objects than any before
    // it still allocates nothing while no object is made.
    changed_.reserve(std::max(liveCount_, 2 * changed_.size() + 1));
    o.transform_.journalIndex_ = static_cast<uint32_t>(changed_.size());
    changed_.push_back(&o);
}

void Scene::LeaveJournal(GameObject& o) {
    uint32_t& index = o.transform_.journalIndex_;
    if (index < changed_.size()) {
        GameObject* last = changed_.back();
        changed_[index] = last;
        last->transform_.journalIndex_ = index;
        changed_.pop_back();
    }
    index = Transform::kLeftTheJournal;
}

void Scene::ClearChanged() {
    for (GameObject* o : changed_) o->transform_.journalIndex_ = Transform::kNotInJournal;
    changed_.clear();
    ++changesCleared_;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    VisitUntil([&](GameObject& o) {
        fn(o);
        return false;
    });
}

bool Scene::VisitUntil(const std::function<bool(GameObject&)>& fn) const {
    std::function<bool(GameObject&)> walk = [&](GameObject& o) {
        if (fn(o)) return true;
        for (size_t i = 0; i < o.transform_.children_.size(); ++i)
            if (walk(*o.transform_.children_[i])) return true;
        return false;
    };
    for (size_t i = 0; i < roots_.size(); ++i)
        if (walk(*roots_[i])) return true;
    return false;
}

GameObject* Scene::FindByName(std::string_view name) const {
    GameObject* found = nullptr;
    VisitUntil([&](GameObject& o) {
        if (o.name() == name) found = &o;
        return found != nullptr;
    });
    return found;
}

void Scene::UnlinkFromParent(GameObject& o) {
    auto& list = o.transform_.parent_ ? o.transform_.parent_->transform_.children_ : roots_;
    auto it = std::find(list.begin(), list.end(), &o);
    if (it != list.end()) list.erase(it);
    o.transform_.parent_ = nullptr;
    ++lineage_;
}

void Scene::Remove(GameObject& o) {
    // Children first are told, then everything of the tree is freed.
    std::vector<GameObject*> tree;
    auto walk = [&tree](auto& self, GameObject& g) -> void {
        tree.push_back(&g);
        for (GameObject* c : g.transform_.children_) self(self, *c);
    };
    walk(walk, o);
    for (GameObject* g : tree) {
        for (auto& c : g->components_) {
            run_->routines->StopOwnedBy(c->handle());
            if (c->awoken_) c->OnDestroy();
        }
    }
    order_.SubtreeRemoving(o);
    UnlinkFromParent(o);
    // Out of the change journal, and kept out, so that nothing a destructor sets on them leaves a
    // freed object in it.
    for (GameObject* g : tree) LeaveJournal(*g);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        uint32_t index = g->handle_.index;
        slots_[index].serial = 0;
        std::unique_ptr<GameObject> dead = std::move(slots_[index].object);
        freeSlots_.push_back(index);
        --liveCount_;
        dead.reset();
    }
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more; keep going until nothing is marked.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectHandle> batch;
        batch.swap(pendingDestroy_);
        for (ObjectHandle h : batch)
            if (GameObject* o = Resolve(h)) Remove(*o);
    }
}

void Scene::DestroyAll() noexcept {
    // Everything goes: the order is walked again when next read, not patched root by root.
    order_.Changed();
    try {
        for (int pass = 0; pass < 8 && !roots_.empty(); ++pass) {
            std::vector<ObjectHandle> all;
            for (GameObject* r : roots_) all.push_back(r->handle());
            for (ObjectHandle h : all)
                if (GameObject* o = Resolve(h)) {
                    MarkTree(*o);
                    Remove(*o);
                }
            pendingDestroy_.clear();
        }
    } catch (const std::bad_alloc&) {
        // Out of memory part way (this runs from destructors, also while a bad_alloc unwinds):
        // what is left is freed without OnDestroy, by steps that allocate nothing.
        for (Slot& slot : slots_)
            if (slot.object) {
                slot.object->transform_.parent_ = nullptr;
                slot.object->transform_.children_.clear();
            }
        for (Slot& slot : slots_) {
            slot.object.reset();
            slot.serial = 0;
        }
        roots_.clear();
        pendingDestroy_.clear();
        changed_.clear();
        order_.Changed();
        liveCount_ = 0;
    }
}

}  // namespace yf

#include "platform/engine/Engine.h"

#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/Analytics.h"
#include "platform/engine/Routine.h"
#include "platform/math/Random.h"
#include "platform/scene/Scene.h"
#include "platform/render/Gizmos.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/storage/IntStore.h"
#include "platform/tween/TweenManager.h"

namespace yf {

namespace {
std::vector<std::pair<RunListener, RunListener>>& RunListeners() {
    static std::vector<std::pair<RunListener, RunListener>> listeners;
    return listeners;
}
}  // namespace

void ListenToRuns(RunListener began, RunListener ended) {
    RunListeners().emplace_back(std::move(began), std::move(ended));
}

Engine::Engine()
    : random_(std::make_unique<Random>()),
      routines_(std::make_unique<RoutineScheduler>(run_.time)),
      tweens_(std::make_unique<TweenManager>(*random_, run_)),
      analytics_(std::make_unique<Analytics>()),
      store_(std::make_unique<MemoryIntStore>()),
      gizmos_(std::make_unique<Gizmos>()),
      materials_(std::make_unique<MaterialLibrary>()) {
    run_.engine = this;
    run_.random = random_.get();
    run_.routines = routines_.get();
    run_.tweens = tweens_.get();
    run_.analytics = analytics_.get();
    run_.store = store_.get();
    run_.materials = materials_.get();
    for (auto& listener : RunListeners()) listener.first(run_);
    physics_ = std::make_unique<PhysicsWorld>(run_.state);
    run_.physics = physics_.get();
    input_ = std::make_unique<InputSystem>(run_);
    run_.input = input_.get();
    scene_ = std::make_unique<Scene>(run_);
    run_.scene = scene_.get();
}

Engine::~Engine() {
    scene_->DestroyAll();
    routines_->Clear();
    tweens_->KillAll();
    scene_.reset();
    run_.scene = nullptr;
    run_.objects = {};
    for (auto& listener : RunListeners()) listener.second(run_);
}

void Engine::SetStore(std::unique_ptr<IntStore> store) {
    store_ = std::move(store);
    run_.store = store_.get();
}

int Engine::AddScene(std::string name, SceneBuilder builder) {
    scenes_.emplace_back(std::move(name), std::move(builder));
    return static_cast<int>(scenes_.size()) - 1;
}

void Engine::LoadSceneNow(int buildIndex) {
    pendingLoad_ = -1;
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= scenes_.size()) {
        std::fprintf(stderr, "yardfront: no scene with build index %d\n", buildIndex);
        return;
    }
    scene_->DestroyAll();
    routines_->Clear();
    tweens_->KillAll();
    unstarted_.clear();
    startsQuietAt_ = 0;
    updateList_.clear();
    updateListVersion_ = 0;
    scene_.reset();
    run_.scene = nullptr;
    run_.objects = {};
    // A fresh physics world per scene keeps runs repeatable.
    physics_ = std::make_unique<PhysicsWorld>(run_.state);
    run_.physics = physics_.get();
    scene_ = std::make_unique<Scene>(run_, scenes_[buildIndex].first);
    run_.scene = scene_.get();
    loadedIndex_ = buildIndex;
    ++sceneLoads_;
    scenes_[buildIndex].second(*scene_);
}

void Engine::StartPending() {
    // Starting may wake new components (clones made in Start); they start in this same phase.
    // The lists are members so that a frame whose waiting components stay inactive allocates nothing.
    // A component waits while its object is inactive or being destroyed; destruction is never
    // undone, and while no component was queued and no active flag or parent changed since the
    // phase last left them all waiting, a pass would leave them so again (dropping only handles
    // whose objects are gone, which the next pass drops as well).
    if (startsQuietAt_ == scene_->activations()) return;
    bool progress = true;
    std::vector<ComponentHandle>& batch = startBatch_;
    std::vector<ComponentHandle>& waiting = startWaiting_;
    while (progress && !unstarted_.empty()) {
        progress = false;
        // Copied, not swapped: each list keeps its own storage, grown once to the most it held.
        batch.assign(unstarted_.begin(), unstarted_.end());
        unstarted_.clear();
        waiting.clear();
        for (ComponentHandle h : batch) {
            Component* c = h.Get();
            if (!c || c->started_) continue;
            if (!c->gameObject().activeInHierarchy() || c->gameObject().isDestroying()) {
                waiting.push_back(h);
                continue;
            }
            c->started_ = true;
            updateListVersion_ = 0;
            progress = true;
            c->Start();
        }
        unstarted_.insert(unstarted_.begin(), waiting.begin(), waiting.end());
        batch.clear();
    }
    // The last pass started nothing (or nothing is left), so it ran no game code and changed nothing.
    startsQuietAt_ = scene_->activations();
}

// Every component of the pass overrides Update, so guessing the base's empty Update at each call
// only adds a test.
__attribute__((optimize("no-devirtualize-speculatively"))) void Engine::UpdateComponents() {
    // Destruction is deferred to the end of the frame, so the pointers stay valid for the pass;
    // components made during it are not in it (they have not started). The pass walks its own
    // copy of the scene's update order, less the components not started, taken again only when
    // that order has changed or a component has started. A scene load is deferred to the end of
    // the frame as well, so the scene stays the one of the pass.
    const Scene& scene = *scene_;
    if (updateListVersion_ != scene.orderVersion()) {
        updateList_.clear();
        for (Component* c : scene.UpdateOrder())
            if (c->started_) updateList_.push_back(c);
        updateListVersion_ = scene.orderVersion();
    }
    for (Component* c : updateList_) {
        if (!c->enabled) continue;
        // Read afresh for each component: an Update may switch objects on or off.
        if (!c->gameObject().UpdatesAt(scene.activations())) continue;
        c->Update();
    }
}

namespace {
void NotifyTriggerEnter(ObjectHandle target, ObjectHandle other) {
    GameObject* t = target.Get();
    GameObject* o = other.Get();
    if (!t || !o || t->isDestroying() || o->isDestroying()) return;
    // Components added by a handler do not hear this contact.
    size_t count = t->components().size();
    for (size_t i = 0; i < count && i < t->components().size(); ++i) t->components()[i]->OnTriggerEnter(*o);
}
}  // namespace

void Engine::DeliverTriggerContacts() {
    // Each side hears the contact on its collider's object, then on its body's object when that
    // is another one; a side whose object is gone or being destroyed is skipped.
    physics_->TakeTriggerBegins(triggerBegins_);
    for (const TriggerContact& e : triggerBegins_) {
        NotifyTriggerEnter(e.a, e.b);
        if (!e.aBody.IsEmpty()) NotifyTriggerEnter(e.aBody, e.b);
        NotifyTriggerEnter(e.b, e.a);
        if (!e.bBody.IsEmpty()) NotifyTriggerEnter(e.bBody, e.a);
    }
}

void Engine::Step() {
    StartPending();
    const auto physicsStart = std::chrono::steady_clock::now();
    physics_->Step(run_.time.deltaTime);
    physicsSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - physicsStart).count();
    DeliverTriggerContacts();
    if (inputHook) inputHook();
    input_->Process();
    UpdateComponents();
    tweens_->Update(run_.time.deltaTime);
    routines_->ResumeDue();
    scene_->FlushDestroyed();
    if (pendingLoad_ >= 0) LoadSceneNow(pendingLoad_);
    run_.time.time += run_.time.deltaTime;
    ++run_.time.frameCount;
}

void Engine::Quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    std::vector<ComponentHandle> all;
    scene_->ForEachObject([&](GameObject& o) {
        for (auto& c : o.components()) all.push_back(c->handle());
    });
    for (ComponentHandle h : all)
        if (Component* c = h.Get()) c->OnApplicationQuit();
}

void Engine::DrawGizmos() {
    gizmos_->Clear();
    std::vector<ComponentHandle> all;
    scene_->ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components()) all.push_back(c->handle());
    });
    for (ComponentHandle h : all)
        if (Component* c = h.Get()) c->OnDrawGizmos(*gizmos_);
}

}  // namespace yf

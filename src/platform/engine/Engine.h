#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/RunContext.h"
#include "platform/scene/Handle.h"

namespace yf {

class Scene;
class Random;
class RoutineScheduler;
class TweenManager;
class PhysicsWorld;
struct TriggerContact;
class InputSystem;
class Analytics;
class IntStore;
class Gizmos;
class MaterialLibrary;

// Builds a scene's objects (and wakes them); one per entry of the scene list.
using SceneBuilder = std::function<void(Scene&)>;

// The frame loop of one run, owner of its services and of its run context. Engines are
// independent: several may live and step side by side in one process; handles, tweens and
// routines resolve against the run they were made in.
//
// One frame: 1 start components not yet started, 2 physics (push kinematic poses, step, pull
// dynamic poses), then the trigger contacts that began are delivered, 3 pointer and keyboard
// input, 4 Update in scene order, 5 tweens, 6 timed routines, 7 destroy what was marked and load a
// scene that was asked for.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return *scene_; }

    // Game time in seconds since the run began (scene loads do not reset it); the time of the
    // current frame, which starts at 0 in the first frame.
    double time() const { return run_.time.time; }
    // Duration of the current frame.
    float deltaTime() const { return run_.time.deltaTime; }
    uint64_t frameCount() const { return run_.time.frameCount; }
    void SetFrameDuration(float seconds) { run_.time.deltaTime = seconds; }

    // Stored for the window, which honours them; headless runs use the fixed frame duration.
    int targetFrameRate = -1;
    int vSyncCount = 1;

    // The build's scene list.
    int AddScene(std::string name, SceneBuilder builder);
    size_t sceneCount() const { return scenes_.size(); }
    // Asks for a scene load at the end of the frame.
    void LoadScene(int buildIndex) { pendingLoad_ = buildIndex; }
    // Unloads the current scene (with its tweens and routines) and builds the new one now.
    void LoadSceneNow(int buildIndex);
    int loadedSceneIndex() const { return loadedIndex_; }
    uint64_t sceneLoads() const { return sceneLoads_; }

    // Runs one frame.
    void Step();
    // Wall-clock seconds the physics phase of the last frame took (for frame statistics only;
    // nothing in the game may read it).
    double physicsSeconds() const { return physicsSeconds_; }
    // Tells every component that the application quits; the program's loop ends after it.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // Runs at the start of the input phase, once every component of the frame has started: the
    // simulator's script presses buttons here, and the input it feeds is processed in this frame.
    std::function<void()> inputHook;

    // Calls OnDrawGizmos on every active component into the recorder (the editor view).
    void DrawGizmos();

    Random& random() { return *random_; }
    RoutineScheduler& routines() { return *routines_; }
    TweenManager& tweens() { return *tweens_; }
    PhysicsWorld& physics() { return *physics_; }
    InputSystem& input() { return *input_; }
    Analytics& analytics() { return *analytics_; }
    IntStore& store() { return *store_; }
    void SetStore(std::unique_ptr<IntStore> store);
    Gizmos& gizmos() { return *gizmos_; }
    // Shared material assets; filled from content, kept across scene loads.
    MaterialLibrary& materials() { return *materials_; }
    // Values of this run that outlive scene loads.
    RunState& runState() { return run_.state; }
    RunContext& run() { return run_; }

    // Components awoken but not yet started; the start phase takes them once their object is active.
    void QueueStart(ComponentHandle c) {
        unstarted_.push_back(c);
        startsQuietAt_ = 0;
    }

private:
    void StartPending();
    void UpdateComponents();
    // OnTriggerEnter for the contacts that began in this frame's physics step.
    void DeliverTriggerContacts();

    // First, so it outlives everything that points at it.
    RunContext run_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    int pendingLoad_ = -1;
    int loadedIndex_ = -1;
    uint64_t sceneLoads_ = 0;
    bool quitRequested_ = false;
    double physicsSeconds_ = 0;

    std::unique_ptr<Random> random_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<IntStore> store_;
    std::unique_ptr<Gizmos> gizmos_;
    std::unique_ptr<MaterialLibrary> materials_;
    std::vector<ComponentHandle> unstarted_;
    // The step's trigger begins, kept so their storage is reused.
    std::vector<TriggerContact> triggerBegins_;
    std::vector<ComponentHandle> startBatch_;
    std::vector<ComponentHandle> startWaiting_;
    // The scene's activation count at which the start phase last left every queued component
    // waiting; 0 after a component is queued.
    uint64_t startsQuietAt_ = 0;
    // The started components of the scene's update order, in that order: a component starts only
    // in the start phase, never during the pass, and never stops being started.
    std::vector<Component*> updateList_;
    // The scene's order version updateList_ was taken at; 0 is never one. Set back to 0 when the
    // start phase starts a component.
    uint64_t updateListVersion_ = 0;
};

}  // namespace yf

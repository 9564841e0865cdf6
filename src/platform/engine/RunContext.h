#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/math/Vector3.h"
#include "platform/scene/ObjectTable.h"

namespace yf {

class Engine;
class Scene;
class Random;
class RoutineScheduler;
class TweenManager;
class PhysicsWorld;
class InputSystem;
class Analytics;
class IntStore;
class MaterialLibrary;

// The clock of a run. `time` is game time in seconds since the run began (scene loads do not
// reset it), the time of the current frame, which starts at 0 in the first frame.
struct FrameTime {
    double time = 0;
    // Duration of the current frame.
    float deltaTime = 1.0f / 240.0f;
    uint64_t frameCount = 0;
};

// Values that belong to one run and outlive its scene loads. The engine's own are fields; the game
// keeps its own records here by type (`state.Get<LevelRun>()`), made on first use.
class RunState {
public:
    // Whether queries with UseGlobal report triggers. Off, so sensor rays pass the road's and the
    // level end's trigger volumes.
    bool queriesHitTriggers = false;
    // Read by the physics world at each step.
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    // An editor view is attached to this run: it may draw or list any component's state after any
    // frame. Work a component leaves out because nothing in the game reads its result is done
    // while this is set.
    bool editorView = false;
    // No pointer input comes any more in this run (a look-ahead copy playing on to its end): work
    // whose result only input reads may be left out as well. Never set in a run that can still
    // take input.
    bool inputEnded = false;
    // The next frame's input may bring a pointer press and its release together. A run that
    // knows its input ahead (a replay, the autoplayer, a look-ahead copy) clears it for a frame
    // whose next one brings no such pair: a release there then reaches only what is pressed now.
    bool pressAndReleaseTogether = true;

    template <class T>
    T& Get() {
        static const char tag = 0;
        auto& slot = records_[&tag];
        if (!slot) slot = std::make_unique<Record<T>>();
        return static_cast<Record<T>&>(*slot).value;
    }

private:
    struct RecordBase {
        virtual ~RecordBase() = default;
    };
    template <class T>
    struct Record : RecordBase {
        T value{};
    };
    std::map<const void*, std::unique_ptr<RecordBase>> records_;
};

// What a scene, its objects, its handles and its components reach of their run, without a global.
// The engine owns it at one address for its whole life (handles point at it) and keeps the scene
// and physics pointers current across scene loads.
struct RunContext {
    Engine* engine = nullptr;
    Scene* scene = nullptr;
    // The scene's object table, which handles read; empty while `scene` is null.
    ObjectTable objects;
    FrameTime time;
    RunState state;
    Random* random = nullptr;
    RoutineScheduler* routines = nullptr;
    TweenManager* tweens = nullptr;
    PhysicsWorld* physics = nullptr;
    InputSystem* input = nullptr;
    Analytics* analytics = nullptr;
    IntStore* store = nullptr;
    MaterialLibrary* materials = nullptr;
};

// The game's scene singletons keep static state that follows the newest live engine (their own
// design); they hear here when an engine's run begins and when it ends. Nothing else may.
using RunListener = std::function<void(RunContext&)>;
void ListenToRuns(RunListener began, RunListener ended);

}  // namespace yf

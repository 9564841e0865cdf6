#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/scene/Component.h"

namespace yf {

// What one layer plays now. `normalizedTime` is in [0, 1): for a loop, the part of the current
// cycle; for a clip that does not loop it stops at 1.
struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
};

// Plays the states of an inline controller. Every frame each layer advances its state's time by
// the frame duration and then takes at most one transition: the "Any" transitions first, then
// those from its current state, each in content order. Names the controller does not have are
// ignored, so a call with a wrong name changes nothing.
class Animator : public Component {
    YF_COMPONENT(Animator)
public:
    // Settings.
    AnimatorController controller;
    float speed = 1;

    void Awake() override;
    void Update() override;
    void Reflect(Reflector& r) override;

    // Replaces the controller: every layer goes to its default state, parameters to their defaults.
    void SetController(AnimatorController c);

    // Plays `state` from `normalizedTime` on `layer`, or with -1 on the first layer that holds it.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // A set trigger stays set until a transition that needs it fires or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    bool HasState(std::string_view state) const;
    int layerCount() const;
    // The layer's state; an empty name for a layer that does not exist or has no states.
    AnimatorStateInfo currentState(int layer = 0) const;

private:
    struct Condition {
        enum class Kind { Bool, Trigger, Never } kind = Kind::Never;
        int index = 0;
        bool equals = true;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        float exitTime = 0;
        float offset = 0;
    };
    // What a controller's settings make, shared by every animator given equal settings (a
    // template's clones all are): nothing in it changes once made.
    struct LayerPlan {
        std::vector<AnimatorState> states;
        std::map<std::string, int, std::less<>> stateIndex;
        std::vector<Transition> transitions;
        int initial = -1;
    };
    struct Plan {
        // The settings it was made from, copied, so code that edits `controller` later cannot
        // pull it away, and so a later build can tell it makes the same.
        AnimatorController source;
        std::vector<LayerPlan> layers;
        std::map<std::string, int, std::less<>> boolIndex;
        std::vector<char> bools;
        std::map<std::string, int, std::less<>> triggerIndex;
        size_t triggerCount = 0;
    };
    struct Layer {
        const LayerPlan* plan = nullptr;
        int state = -1;
        // Normalised time, not wrapped for loops, so exit times past 1 work.
        double time = 0;
        // A search that found nothing to fire holds until the parameters change (quietVersion is
        // then behind paramVersion_), the state is entered again (Enter clears it) or the time
        // reaches the earliest exit time among the transitions whose conditions held.
        uint64_t quietVersion = 0;
        double wakeTime = 0;
        // The playing state's length, while `loopsQuietAt_` holds.
        double loopLength = 0;
    };

    // The run-time state is built from the settings on first use: a sibling's Awake may call in
    // before this component's own Awake.
    void EnsureBuilt() const;
    void Build() const;
    int FindState(const Layer& layer, std::string_view name) const;
    bool Ready(const Layer& layer, const Transition& t) const;
    bool ConditionsHold(const Transition& t) const;
    void Enter(size_t layerIndex, int state, double time);
    // A frame's advance of the layers from `layer` on, by `step` seconds at the animator's speed.
    [[gnu::noinline]] void Advance(size_t layer, double step);
    // Takes the layer's first transition that is ready, or notes that none is. Out of line: most
    // frames of most layers search nothing, and their loop stays small without it.
    [[gnu::noinline]] void Search(size_t layerIndex);
    const Transition* FindTransition(const Layer& layer) const;
    double WakeTime(const Layer& layer) const;
    void Write(std::vector<char>& values, int index, char value);

    struct PlanCache;
    struct Applied;
    static std::shared_ptr<const Plan> MakePlan(const AnimatorController& controller);

    mutable bool built_ = false;
    mutable std::shared_ptr<const Plan> plan_;
    mutable std::vector<Layer> layers_;
    mutable std::vector<char> bools_;
    mutable std::vector<char> triggers_;
    // Moves whenever a bool or a trigger changes value; 0 is never one.
    mutable uint64_t paramVersion_ = 1;
    // Equal to paramVersion_ while every layer plays a looping state of some length and is quiet
    // at that version (no state entered since): a frame then only moves the layers' times and
    // tests them against their wake times. Set after a frame that found it so, cleared by Enter.
    uint64_t loopsQuietAt_ = 0;
    void NoteWhetherLoopsAreQuiet();
};

}  // namespace yf

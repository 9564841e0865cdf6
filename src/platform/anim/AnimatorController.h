#pragma once

#include <string>
#include <vector>

#include "platform/scene/Reflector.h"

namespace yf {

// The settings records of an animation controller, as content gives them inline on an Animator.

// A clip the window poses from; `length` in seconds.
struct AnimatorState {
    std::string name;
    float length = 1;
    bool loop = true;

    void Reflect(Reflector& r) {
        r.Field("name", name, true);
        r.Field("length", length);
        r.Field("loop", loop);
    }
};

// One condition of a transition: either a bool parameter that must equal `equals`, or a trigger
// that must be set (and that the transition consumes when it fires).
struct AnimatorCondition {
    std::string parameter;
    bool equals = true;
    std::string trigger;

    void Reflect(Reflector& r) {
        r.Field("parameter", parameter);
        r.Field("equals", equals);
        r.Field("trigger", trigger);
    }
};

// A switch between two states of one layer, taken at once when all its conditions hold. `from`
// is a state name or "Any". With `exitTime` > 0 it also waits until the state has played that far
// (normalised; for loops the count goes on past 1).
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float exitTime = 0;
    // Normalised time the target state starts from.
    float offset = 0;

    void Reflect(Reflector& r) {
        r.Field("from", from, true);
        r.Field("to", to, true);
        r.List("conditions", conditions);
        r.Field("exitTime", exitTime);
        r.Field("offset", offset);
    }
};

// A state machine of its own: one state plays at a time on each layer.
struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    // Empty: the first state.
    std::string defaultState;
    std::vector<AnimatorTransition> transitions;

    void Reflect(Reflector& r) {
        r.Field("name", name);
        r.List("states", states, true);
        r.Field("defaultState", defaultState);
        r.List("transitions", transitions);
    }
};

struct AnimatorBool {
    std::string name;
    bool value = false;

    void Reflect(Reflector& r) {
        r.Field("name", name, true);
        r.Field("value", value);
    }
};

struct AnimatorController {
    std::vector<AnimatorLayer> layers;
    std::vector<AnimatorBool> parameters;
    std::vector<std::string> triggers;

    // Names that point nowhere and names given twice, one line each. The animator copes with them
    // (it ignores what it cannot resolve); content validation reports them.
    std::vector<std::string> Problems() const;
};

}  // namespace yf

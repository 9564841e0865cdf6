/*
 * Checks a controller's settings for names that are given twice or point nowhere, and returns one
 * message for each finding. The bool parameters and triggers are gathered first, because
 * conditions on all layers are looked up among them; each layer then gathers its own state names
 * before its default state and transitions are tested against them. The settings are only read,
 * and a repeated name is reported once for each extra occurrence.
 */
#include "platform/anim/AnimatorController.h"

#include <set>

namespace yf {

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

std::vector<std::string> AnimatorController::Problems() const {
    std::vector<std::string> out;
    std::set<std::string> bools, triggerNames;
    for (const AnimatorBool& p : parameters)
        if (!bools.insert(p.name).second) out.push_back("parameter " + Quote(p.name) + " is given twice");
    for (const std::string& t : triggers)
        if (!triggerNames.insert(t).second) out.push_back("trigger " + Quote(t) + " is given twice");

    for (size_t li = 0; li < layers.size(); ++li) {
        const AnimatorLayer& layer = layers[li];
        // An unnamed layer goes by its position from 0: the second layer reads as "layer 1", while
        // one named Base reads as "layer 'Base'".
        std::string where = "layer " + (layer.name.empty() ? std::to_string(li) : Quote(layer.name));
        // Made anew for each layer, so two layers may share a state name, but a transition to a
        // state of another layer is reported.
        std::set<std::string> states;
        for (const AnimatorState& s : layer.states)
            if (!states.insert(s.name).second) out.push_back(where + ": state " + Quote(s.name) + " is given twice");
        if (!layer.defaultState.empty() && !states.count(layer.defaultState))
            out.push_back(where + ": default state " + Quote(layer.defaultState) + " is not one of its states");
        for (size_t ti = 0; ti < layer.transitions.size(); ++ti) {
            const AnimatorTransition& t = layer.transitions[ti];
            std::string at = where + ", transition " + std::to_string(ti) + " (" + t.from + " -> " + t.to + ")";
            if (t.from != "Any" && !states.count(t.from))
                out.push_back(at + ": 'from' names no state of the layer (nor \"Any\")");
            if (!states.count(t.to)) out.push_back(at + ": 'to' names no state of the layer");
            for (const AnimatorCondition& c : t.conditions) {
                if (c.parameter.empty() && c.trigger.empty())
                    out.push_back(at + ": a condition names neither a parameter nor a trigger");
                // The two lookups are independent: a condition naming both a parameter and a
                // trigger has both checked.
                if (!c.parameter.empty() && !bools.count(c.parameter))
                    out.push_back(at + ": unknown parameter " + Quote(c.parameter));
                if (!c.trigger.empty() && !triggerNames.count(c.trigger))
                    out.push_back(at + ": unknown trigger " + Quote(c.trigger));
            }
        }
    }
    return out;
}

}  // namespace yf

#include "platform/anim/Animator.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"

namespace yf {

namespace {

template <class Map>
int IndexOf(const Map& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

}  // namespace

void Animator::Awake() { EnsureBuilt(); }

// What applying kept settings to a fresh animator gave.
struct Animator::Applied {
    AnimatorController controller;
    float speed = 1;
};

void Animator::Reflect(Reflector& r) {
    // Kept settings applied to a fresh animator give the same controller every time: the first
    // application keeps it beside the settings and later ones copy it, without the nested lists.
    const bool fresh = controller.layers.empty() && controller.parameters.empty() && controller.triggers.empty() &&
                       std::bit_cast<uint32_t>(speed) == std::bit_cast<uint32_t>(1.0f);
    std::shared_ptr<const void>* beside = fresh ? r.KeptBeside() : nullptr;
    if (beside && *beside) {
        const auto& applied = *static_cast<const Applied*>(beside->get());
        controller = applied.controller;
        speed = applied.speed;
        return;
    }
    r.List("layers", controller.layers, true);
    r.List("parameters", controller.parameters);
    r.Field("triggers", controller.triggers);
    r.Field("speed", speed);
    // Every clone applies its kept controller through here: the faults are only looked for where
    // they are reported.
    if (r.TakesFaults())
        for (const std::string& problem : controller.Problems()) r.Invalid("layers", problem);
    if (beside) *beside = std::make_shared<const Applied>(Applied{controller, speed});
}

void Animator::SetController(AnimatorController c) {
    controller = std::move(c);
    Build();
}

void Animator::EnsureBuilt() const {
    if (!built_) Build();
}

namespace {

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Equal settings to the bit make equal plans: floats are told apart by their bits, so -0 and a
// NaN's payload are kept as given.
bool Same(const AnimatorController& a, const AnimatorController& b) {
    auto sameState = [](const AnimatorState& x, const AnimatorState& y) {
        return x.name == y.name && SameBits(x.length, y.length) && x.loop == y.loop;
    };
    auto sameCondition = [](const AnimatorCondition& x, const AnimatorCondition& y) {
        return x.parameter == y.parameter && x.equals == y.equals && x.trigger == y.trigger;
    };
    auto sameTransition = [&](const AnimatorTransition& x, const AnimatorTransition& y) {
        return x.from == y.from && x.to == y.to && SameBits(x.exitTime, y.exitTime) &&
               SameBits(x.offset, y.offset) &&
               std::ranges::equal(x.conditions, y.conditions, sameCondition);
    };
    auto sameLayer = [&](const AnimatorLayer& x, const AnimatorLayer& y) {
        return x.name == y.name && x.defaultState == y.defaultState &&
               std::ranges::equal(x.states, y.states, sameState) &&
               std::ranges::equal(x.transitions, y.transitions, sameTransition);
    };
    auto sameBool = [](const AnimatorBool& x, const AnimatorBool& y) { return x.name == y.name && x.value == y.value; };
    return a.triggers == b.triggers && std::ranges::equal(a.parameters, b.parameters, sameBool) &&
           std::ranges::equal(a.layers, b.layers, sameLayer);
}

}  // namespace

// The plans made in this run, the most recent last: clones of one template find theirs here
// instead of making the same maps again. Few controllers differ, so the list is short; past
// its bound the oldest is forgotten (its animators keep it).
struct Animator::PlanCache {
    static constexpr size_t kBound = 16;
    std::vector<std::shared_ptr<const Plan>> plans;
};

void Animator::Build() const {
    built_ = true;
    ++paramVersion_;
    plan_ = nullptr;
    auto& cache = scene().runState().Get<PlanCache>().plans;
    for (auto it = cache.rbegin(); it != cache.rend() && !plan_; ++it)
        if (Same((*it)->source, controller)) plan_ = *it;
    if (!plan_) {
        plan_ = MakePlan(controller);
        if (cache.size() >= PlanCache::kBound) cache.erase(cache.begin());
        cache.push_back(plan_);
    }
    bools_ = plan_->bools;
    triggers_.assign(plan_->triggerCount, 0);
    layers_.clear();
    layers_.reserve(plan_->layers.size());
    for (const LayerPlan& lp : plan_->layers) {
        Layer layer;
        layer.plan = &lp;
        layer.state = lp.initial;
        layers_.push_back(layer);
    }
}

std::shared_ptr<const Animator::Plan> Animator::MakePlan(const AnimatorController& controller) {
    auto plan = std::make_shared<Plan>();
    plan->source = controller;
    // On duplicate names the first one counts.
    for (const AnimatorBool& p : controller.parameters)
        if (plan->boolIndex.emplace(p.name, static_cast<int>(plan->bools.size())).second)
            plan->bools.push_back(p.value);
    for (const std::string& t : controller.triggers)
        if (plan->triggerIndex.emplace(t, static_cast<int>(plan->triggerCount)).second) ++plan->triggerCount;

    for (const AnimatorLayer& src : controller.layers) {
        LayerPlan layer;
        layer.states = src.states;
        for (size_t i = 0; i < src.states.size(); ++i) layer.stateIndex.emplace(src.states[i].name, static_cast<int>(i));
        // A transition that names a state the layer lacks can never fire; it is dropped.
        for (const AnimatorTransition& t : src.transitions) {
            Transition out;
            out.to = IndexOf(layer.stateIndex, t.to);
            out.from = t.from == "Any" ? -1 : IndexOf(layer.stateIndex, t.from);
            if (out.to < 0 || (out.from < 0 && t.from != "Any")) continue;
            out.exitTime = std::isfinite(t.exitTime) ? t.exitTime : 0;
            out.offset = std::isfinite(t.offset) ? t.offset : 0;
            for (const AnimatorCondition& c : t.conditions) {
                bool named = false;
                if (!c.parameter.empty()) {
                    named = true;
                    int i = IndexOf(plan->boolIndex, c.parameter);
                    out.conditions.push_back(i < 0 ? Condition{} : Condition{Condition::Kind::Bool, i, c.equals});
                }
                if (!c.trigger.empty()) {
                    named = true;
                    int i = IndexOf(plan->triggerIndex, c.trigger);
                    out.conditions.push_back(i < 0 ? Condition{} : Condition{Condition::Kind::Trigger, i, true});
                }
                // A condition that names nothing never holds.
                if (!named) out.conditions.push_back(Condition{});
            }
            layer.transitions.push_back(std::move(out));
        }
        int initial = IndexOf(layer.stateIndex, src.defaultState);
        layer.initial = initial >= 0 ? initial : (src.states.empty() ? -1 : 0);
        plan->layers.push_back(std::move(layer));
    }
    return plan;
}

int Animator::FindState(const Layer& layer, std::string_view name) const { return IndexOf(layer.plan->stateIndex, name); }

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    EnsureBuilt();
    double time = std::isfinite(normalizedTime) ? normalizedTime : 0.0;
    if (layer < 0) {
        for (size_t i = 0; i < layers_.size(); ++i) {
            int s = FindState(layers_[i], state);
            if (s >= 0) return Enter(i, s, time);
        }
        return;
    }
    if (static_cast<size_t>(layer) >= layers_.size()) return;
    int s = FindState(layers_[layer], state);
    if (s >= 0) Enter(static_cast<size_t>(layer), s, time);
}

void Animator::Enter(size_t layerIndex, int state, double time) {
    Layer& layer = layers_[layerIndex];
    const AnimatorState& info = layer.plan->states[state];
    layer.state = state;
    layer.time = info.loop ? time : std::clamp(time, 0.0, 1.0);
    layer.quietVersion = 0;
    loopsQuietAt_ = 0;
}

void Animator::Write(std::vector<char>& values, int index, char value) {
    if (values[index] == value) return;
    values[index] = value;
    ++paramVersion_;
}

void Animator::SetBool(std::string_view name, bool value) {
    EnsureBuilt();
    int i = IndexOf(plan_->boolIndex, name);
    if (i >= 0) Write(bools_, i, value);
}

bool Animator::GetBool(std::string_view name) const {
    EnsureBuilt();
    int i = IndexOf(plan_->boolIndex, name);
    return i >= 0 && bools_[i];
}

void Animator::SetTrigger(std::string_view name) {
    EnsureBuilt();
    int i = IndexOf(plan_->triggerIndex, name);
    if (i >= 0) Write(triggers_, i, 1);
}

void Animator::ResetTrigger(std::string_view name) {
    EnsureBuilt();
    int i = IndexOf(plan_->triggerIndex, name);
    if (i >= 0) Write(triggers_, i, 0);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    EnsureBuilt();
    int i = IndexOf(plan_->triggerIndex, name);
    return i >= 0 && triggers_[i];
}

bool Animator::HasState(std::string_view state) const {
    EnsureBuilt();
    for (const Layer& layer : layers_)
        if (FindState(layer, state) >= 0) return true;
    return false;
}

int Animator::layerCount() const {
    EnsureBuilt();
    return static_cast<int>(layers_.size());
}

AnimatorStateInfo Animator::currentState(int layer) const {
    EnsureBuilt();
    if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || layers_[layer].state < 0) return {};
    const Layer& l = layers_[layer];
    const AnimatorState& s = l.plan->states[l.state];
    double t = s.loop ? l.time - std::floor(l.time) : std::clamp(l.time, 0.0, 1.0);
    return {s.name, static_cast<float>(t), s.length, s.loop};
}

bool Animator::Ready(const Layer& layer, const Transition& t) const {
    if (t.exitTime > 0 && layer.time < t.exitTime) return false;
    return ConditionsHold(t);
}

bool Animator::ConditionsHold(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        switch (c.kind) {
            case Condition::Kind::Bool:
                if ((bools_[c.index] != 0) != c.equals) return false;
                break;
            case Condition::Kind::Trigger:
                if (!triggers_[c.index]) return false;
                break;
            case Condition::Kind::Never:
                return false;
        }
    }
    return true;
}

void Animator::Update() {
    double step = static_cast<double>(scene().time().deltaTime) * speed;
    if (!std::isfinite(step)) step = 0;
    if (loopsQuietAt_ == paramVersion_) [[likely]] {
        // Advance's work for a quiet layer in a loop of some length, in its order: the state,
        // its length and the quiet version are the ones the flag was set on.
        for (Layer& layer : layers_) {
            layer.time += step / layer.loopLength;
            if (!(layer.time < layer.wakeTime)) [[unlikely]] {
                const size_t li = static_cast<size_t>(&layer - layers_.data());
                Search(li);
                return Advance(li + 1, step);
            }
        }
        return;
    }
    Advance(0, step);
}

void Animator::Advance(size_t li, double step) {
    EnsureBuilt();
    for (; li < layers_.size(); ++li) {
        Layer& layer = layers_[li];
        if (layer.state < 0) continue;
        const AnimatorState& s = layer.plan->states[layer.state];
        if (s.length > 0)
            layer.time += step / s.length;
        else
            layer.time = s.loop ? 0 : 1;  // a clip without length is a pose
        if (!s.loop) layer.time = std::clamp(layer.time, 0.0, 1.0);

        // With the same parameters and state, a transition whose conditions failed still fails and
        // one whose conditions held waits only for its exit time, the earliest of which is
        // wakeTime: below it the search would find nothing again. (A time that is not a number
        // fails the test and is searched.)
        if (layer.quietVersion == paramVersion_ && layer.time < layer.wakeTime) continue;
        Search(li);
    }
    NoteWhetherLoopsAreQuiet();
}

void Animator::NoteWhetherLoopsAreQuiet() {
    for (Layer& layer : layers_) {
        if (layer.state < 0 || layer.quietVersion != paramVersion_) return;
        const AnimatorState& s = layer.plan->states[layer.state];
        if (!s.loop || !(s.length > 0)) return;
        layer.loopLength = s.length;
    }
    loopsQuietAt_ = paramVersion_;
}

void Animator::Search(size_t layerIndex) {
    Layer& layer = layers_[layerIndex];
    const Transition* fire = FindTransition(layer);
    if (!fire) {
        layer.quietVersion = paramVersion_;
        layer.wakeTime = WakeTime(layer);
        return;
    }
    for (const Condition& c : fire->conditions)
        if (c.kind == Condition::Kind::Trigger) Write(triggers_, c.index, 0);
    Enter(layerIndex, fire->to, fire->offset);
}

const Animator::Transition* Animator::FindTransition(const Layer& layer) const {
    // "Any" transitions do not re-enter the state already playing; otherwise a condition that
    // stays true would restart it every frame.
    for (const Transition& t : layer.plan->transitions)
        if (t.from < 0 && t.to != layer.state && Ready(layer, t)) return &t;
    for (const Transition& t : layer.plan->transitions)
        if (t.from == layer.state && Ready(layer, t)) return &t;
    return nullptr;
}

double Animator::WakeTime(const Layer& layer) const {
    // Called when nothing fired: every transition of the search whose conditions hold has an exit
    // time ahead.
    double wake = std::numeric_limits<double>::infinity();
    for (const Transition& t : layer.plan->transitions) {
        const bool searched = t.from < 0 ? t.to != layer.state : t.from == layer.state;
        if (searched && t.exitTime > 0 && ConditionsHold(t)) wake = std::min(wake, static_cast<double>(t.exitTime));
    }
    return wake;
}


}  // namespace yf

/*
 * Plays a script against the engine frame by frame and collects the outcome. Run loads the first
 * scene and steps the engine until a time limit, a quit or a stop condition; the engine calls back
 * into RunDueActions, which first releases earlier input and then performs the actions that are
 * due. The action index, the held keys and the held pointer carry over from frame to frame.
 * Reports and actions share one trace, ordered by TraceNewReports.
 */
#include "SimRunner.h"

#include <algorithm>
#include <sstream>

#include "SimOutput.h"
#include "core/Button.h"
#include "platform/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf::app {

// The engine and the message stream are kept as references and the trace as a pointer, so all must
// outlive the runner. A null trace means that nothing is traced.
SimRunner::SimRunner(Engine& engine, Script script, SimConfig config, std::ostream& messages, std::ostream* trace)
    : engine_(engine), script_(std::move(script)), config_(std::move(config)), messages_(messages), trace_(trace) {}

SimResult SimRunner::Run() {
    // The seed and frame duration are set before the scene loads, so random numbers drawn while
    // loading also follow from the seed.
    engine_.random().SetSeed(config_.seed);
    engine_.SetFrameDuration(config_.frameDuration);
    engine_.inputHook = [this] { RunDueActions(); };
    engine_.LoadSceneNow(0);

    // A script that quits decides the end; the backstop after its last action only matters when
    // a wait never comes true.
    double limit = kDefaultSeconds;
    // An explicit limit wins over the script's quit. With a last action at 12 s the backstop is 12
    // s plus kDefaultSeconds.
    if (config_.seconds)
        limit = *config_.seconds;
    else if (script_.quits())
        limit = script_.actions.back().time + kDefaultSeconds;

    SimResult result;
    // Stands unless the loop is left early by a quit or by the stop condition.
    result.stoppedBy = "seconds";
    while (engine_.time() < limit) {
        // Taken before the step, so the trace labels a frame with the number and time it started
        // with.
        uint64_t frame = engine_.frameCount();
        double frameTime = engine_.time();
        engine_.Step();
        TraceNewReports(frame);
        GameSnapshot game = GameSnapshot::Take(engine_);
        if (trace_) *trace_ << JsonLine(FrameJson(frame, frameTime, game)) << '\n';
        // Checked before the stop condition, so a frame that meets both is reported as a quit.
        if (quit_) {
            result.stoppedBy = "quit";
            break;
        }
        if (config_.until && config_.until->HeldBy(game)) {
            result.stoppedBy = "until";
            break;
        }
    }
    // The hook captured this runner, so it is removed before the engine can outlive it.
    engine_.inputHook = nullptr;

    // Lines that never ran are worth a word: a wait that never came true, or a run cut short.
    if (nextAction_ < script_.actions.size()) {
        const ScriptAction& a = script_.actions[nextAction_];
        // With 5 actions and nextAction_ at 2, the third is named and 2 others are counted.
        size_t others = script_.actions.size() - nextAction_ - 1;
        std::ostringstream why;
        if (a.verb == ScriptVerb::WAIT && a.time <= engine_.time())
            why << a.condition->ToString() << " still did not hold";
        else
            why << "not run";
        if (others) why << " (nor the " << others << (others == 1 ? " line" : " lines") << " after it)";
        why << ": the run ended at " << PrintedTime(engine_.time()) << " s";
        Message(a, why.str());
    }

    // The final state is read before Quit, so whatever components do in their quit calls does not
    // show in the result.
    result.game = GameSnapshot::Take(engine_);
    result.time = engine_.time();
    result.frames = engine_.frameCount();
    result.reports = engine_.analytics().reports();
    // The program ends with the run; components get their quit call as in a window.
    engine_.Quit();
    return result;
}

// Relies on the actions being in time order: the first one not yet due ends the loop. Several
// actions may run in one frame, but a quit keeps those after it from running.
void SimRunner::RunDueActions() {
    ReleaseDueInput();
    while (nextAction_ < script_.actions.size() && !quit_) {
        const ScriptAction& a = script_.actions[nextAction_];
        if (a.time > engine_.time()) break;
        // A wait holds back every later action until its condition holds.
        if (a.verb == ScriptVerb::WAIT && !a.condition->HeldBy(GameSnapshot::Take(engine_))) break;
        // Advanced before performing, so an action that fails is not tried again in the next
        // frame.
        ++nextAction_;
        // Reports made earlier in this frame come before the action in the trace.
        TraceNewReports(engine_.frameCount());
        TraceEvent(a, Perform(a));
    }
}

// A swipe lasts from one call to the next: Swipe puts the pointer down, and this moves it to the
// end point and lifts it. Running it before the new actions lets another swipe begin in the same
// frame.
void SimRunner::ReleaseDueInput() {
    InputSystem& input = engine_.input();
    if (swipeRelease_) {
        input.SetPointerPosition(*swipeRelease_);
        input.PointerUp();
        swipeRelease_.reset();
        pointerHeld_ = false;
    }
    // A key held for 0.5 s from time 2 is let go in the first frame at 2.5 or later.
    std::erase_if(heldKeys_, [&](const HeldKey& k) {
        if (engine_.time() < k.releaseAt) return false;
        input.SetKey(k.key, false);
        return true;
    });
}

// Returns whether the action took effect, which the trace records as done. A failure is only
// reported, and the script goes on.
bool SimRunner::Perform(const ScriptAction& action) {
    switch (action.verb) {
        case ScriptVerb::PRESS: {
            Button* button = Button::FindInteractable(engine_.scene(), action.text);
            if (button && button->Press()) return true;
            Message(action, "no interactable button labelled \"" + action.text + "\"");
            return false;
        }
        case ScriptVerb::QUIT: quit_ = true; return true;
        case ScriptVerb::WAIT: return true;
        case ScriptVerb::SWIPE: return Swipe(action);
        case ScriptVerb::DOWN:
        case ScriptVerb::UP: return Pointer(action);
        case ScriptVerb::HOLD: {
            double releaseAt = engine_.time() + action.seconds;
            for (HeldKey& k : heldKeys_) {
                if (k.key != action.key) continue;
                // Holding a key again can lengthen the hold but not shorten it: with release due
                // at 3, another hold ending at 2.5 leaves it at 3.
                k.releaseAt = std::max(k.releaseAt, releaseAt);
                return true;
            }
            engine_.input().SetKey(action.key, true);
            heldKeys_.push_back({action.key, releaseAt});
            return true;
        }
    }
    return false;
}

bool SimRunner::Swipe(const ScriptAction& action) {
    if (pointerHeld_) {
        Message(action, "the pointer is already down; skipped");
        return false;
    }
    Camera* camera = Camera::main();
    if (!camera) {
        Message(action, "no camera to aim with; skipped");
        return false;
    }
    // Level clones repeat object names: take the first active one the camera sees, else the first
    // active one.
    GameObject* target = nullptr;
    GameObject* fallback = nullptr;
    engine_.scene().ForEachObject([&](GameObject& o) {
        // ForEachObject cannot be stopped from here, so later objects are skipped once a target is
        // found.
        if (target || o.name() != action.text || !o.activeInHierarchy() || o.isDestroying()) return;
        Vector3 v = camera->WorldToViewportPoint(o.transform().position());
        // A positive z lies in front of the camera, and x and y from 0 to 1 lie within its view.
        if (v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1)
            target = &o;
        else if (!fallback)
            fallback = &o;
    });
    if (!target) target = fallback;
    if (!target) {
        Message(action, "no active object named \"" + action.text + "\"; skipped");
        return false;
    }
    Vector3 start = camera->WorldToViewportPoint(target->transform().position());
    Vector2 from = ViewportToScreen({start.x, start.y});
    // The action gives an offset in viewport fractions: from x 0.5, a value of 0.2 ends at 0.7.
    Vector2 to = ViewportToScreen({start.x + static_cast<float>(action.x), start.y + static_cast<float>(action.y)});
    InputSystem& input = engine_.input();
    input.SetPointerPosition(from);
    input.PointerDown();
    pointerHeld_ = true;
    swipeRelease_ = to;
    return true;
}

bool SimRunner::Pointer(const ScriptAction& action) {
    bool down = action.verb == ScriptVerb::DOWN;
    // Catches both a second press and a release without a press, so the calls to the input system
    // stay paired.
    if (down == pointerHeld_) {
        Message(action, down ? "the pointer is already down; skipped" : "the pointer is not down; skipped");
        return false;
    }
    InputSystem& input = engine_.input();
    input.SetPointerPosition(ViewportToScreen({static_cast<float>(action.x), static_cast<float>(action.y)}));
    if (down)
        input.PointerDown();
    else
        input.PointerUp();
    pointerHeld_ = down;
    return true;
}

Vector2 SimRunner::ViewportToScreen(Vector2 viewport) const {
    if (Camera* camera = Camera::main()) {
        Vector3 s = camera->ViewportToScreenPoint({viewport.x, viewport.y, 0});
        return {s.x, s.y};
    }
    // Without a camera the viewport is the whole screen.
    Vector2 size = engine_.input().screenSize();
    return {viewport.x * size.x, viewport.y * size.y};
}

// Begins with the script's name and line number, in the same form as the parse errors.
void SimRunner::Message(const ScriptAction& action, const std::string& text) {
    messages_ << config_.scriptName << ":" << action.line << ": " << ScriptVerbName(action.verb) << ": " << text
              << '\n';
}

void SimRunner::TraceEvent(const ScriptAction& action, bool done) {
    if (!trace_) return;
    nlohmann::ordered_json j;
    j["frame"] = engine_.frameCount();
    j["t"] = PrintedTime(engine_.time());
    j["event"] = ScriptVerbName(action.verb);
    j["line"] = action.line;
    switch (action.verb) {
        case ScriptVerb::PRESS: j["label"] = action.text; break;
        case ScriptVerb::SWIPE:
            j["name"] = action.text;
            j["dx"] = action.x;
            j["dy"] = action.y;
            break;
        case ScriptVerb::DOWN:
        case ScriptVerb::UP:
            j["x"] = action.x;
            j["y"] = action.y;
            break;
        case ScriptVerb::HOLD:
            j["key"] = action.text;
            j["seconds"] = action.seconds;
            break;
        case ScriptVerb::WAIT: j["until"] = action.condition->ToString(); break;
        case ScriptVerb::QUIT: break;
    }
    // Written after the verb's own fields, so it closes every event line.
    j["done"] = done;
    *trace_ << JsonLine(j) << '\n';
}

// Called both before each action and after each step. The shared index makes sure a report is
// written once, under the frame that the caller passes.
void SimRunner::TraceNewReports(uint64_t frame) {
    const auto& reports = engine_.analytics().reports();
    for (; tracedReports_ < reports.size(); ++tracedReports_) {
        // The index moves on even without a trace.
        if (!trace_) continue;
        nlohmann::ordered_json j;
        j["frame"] = frame;
        j.update(ReportJson(reports[tracedReports_]));
        *trace_ << JsonLine(j) << '\n';
    }
}

}  // namespace yf::app

/*
 * Runs the engine frame by frame, gives it input from a script and an optional player, and gathers
 * the trace, the state hash and the result. Begin must come first, then StepFrame until it returns
 * false, then Finish once. The input hook that Begin installs runs due script actions before the
 * player's input. Input goes through the feed between its Begin and End, so a recording gets it in
 * groups. Reports are traced through a cursor that the hook and StepFrame share, so each is
 * written once and ahead of what follows it.
 */
#include "sim/SimRunner.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "sim/Hash.h"
#include "sim/StateHash.h"
#include "sim/QuotedText.h"
#include "sim/SimOutput.h"
#include "core/Button.h"
#include "level/LevelController.h"
#include "platform/content/SettingOverrides.h"
#include "platform/engine/Engine.h"
#include "platform/math/Random.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace yf::app {

// Takes the script by value because running it changes it: a timed wait stores when it was
// reached. The trace and the player may be null and are tested before use.
SimRunner::SimRunner(Engine& engine, Script script, SimConfig config, std::ostream& messages, std::ostream* trace,
                     SimPlayer* player)
    : engine_(engine),
      script_(std::move(script)),
      config_(std::move(config)),
      messages_(messages),
      trace_(trace),
      player_(player),
      feed_(engine) {}

SimResult SimRunner::Run() {
    Begin();
    while (StepFrame()) {
    }
    return Finish();
}

void SimRunner::Begin() {
    // The seed, frame duration, screen size and start level are set before the scene loads, so
    // whatever it does while loading already has them.
    engine_.random().SetSeed(config_.seed);
    engine_.SetFrameDuration(config_.frameDuration);
    if (config_.screenSize) engine_.input().SetScreenSize(*config_.screenSize);
    engine_.runState().Get<SettingOverrides>().Set(0, LevelController::kTypeName, "startOffset", config_.startLevel);
    if (config_.record) feed_.Record(&recorded_);
    // The hook holds this runner's address, so Finish clears it.
    engine_.inputHook = [this] {
        RunDueActions();
        if (player_) player_->InputPhase(*this);
    };
    engine_.LoadSceneNow(0);
    if (player_) player_->Begin(*this);

    // A script that quits decides the end; the backstop after its last action only matters when
    // a wait never comes true. A player brings its own limit.
    limit_ = kDefaultSeconds;
    // The first match wins: an explicit limit, then the player's, then the script's. A player that
    // gives none, as Replayer does, gets infinity and must end the run through Finished. The last
    // action exists whenever quits() is true.
    if (config_.seconds)
        limit_ = *config_.seconds;
    else if (player_)
        limit_ = player_->DefaultSeconds().value_or(std::numeric_limits<double>::infinity());
    else if (script_.quits())
        limit_ = script_.actions.back().time + kDefaultSeconds;

    // The hash chain starts from the value of an untouched Hash64, so a run of no frames has a
    // defined hash too.
    Hash64 seedHash;
    stateHash_ = seedHash.value();
    // Stays the reason unless End replaces it; reaching the limit sets nothing else.
    stoppedBy_ = "seconds";
}

bool SimRunner::StepFrame() {
    if (ended_) return false;
    // Checked before the step, so a limit of 0 runs no frame at all.
    if (engine_.time() >= limit_) {
        ended_ = true;
        return false;
    }
    // Both are read before Step moves the engine on; the trace labels this step with them.
    uint64_t frame = engine_.frameCount();
    double frameTime = engine_.time();
    // A script may press and release at once; the player says whether it will.
    engine_.runState().pressAndReleaseTogether =
        nextAction_ < script_.actions.size() || (player_ && player_->MayPressAndReleaseTogether(frame + 1));
    engine_.Step();
    // Reports come before the frame's own line in the trace.
    TraceNewReports(frame);
    HashFrame();
    // One snapshot object serves the trace, the until condition and the player, so they judge the
    // same state.
    LazySnapshot game(engine_);
    if (trace_) TraceFrame(frame, frameTime, game.get());
    // The order settles ties: if a script quits in the frame where the until condition comes true,
    // the run counts as stopped by "quit".
    if (quit_) return End("quit");
    if (config_.until && config_.until->HeldBy(game.get())) return End("until");
    if (player_) {
        // AfterFrame comes before Finished because a player may decide there that it is done, as
        // Replayer does.
        player_->AfterFrame(*this, game);
        if (std::optional<std::string> why = player_->Finished()) return End(*why);
    }
    return true;
}

// Returns false so that StepFrame can end the run and return in one statement.
bool SimRunner::End(std::string why) {
    stoppedBy_ = std::move(why);
    ended_ = true;
    return false;
}

SimResult SimRunner::Finish() {
    engine_.inputHook = nullptr;
    SimResult result;
    result.stoppedBy = stoppedBy_;

    // Must come before the copy below, since it may add a wait that never came true to the failed
    // lines.
    ReportUnrunLines();
    result.failedLines = failedLines_;

    // The state, counts, time and reports are all read before the engine is told to quit.
    result.game = GameSnapshot::Take(engine_);
    result.counts = ObjectCounts::Take(engine_);
    result.time = engine_.time();
    result.frames = engine_.frameCount();
    result.reports = engine_.analytics().reports();
    {
        Hash64 h;
        h.U64(stateHash_);
        result.stateHash = h.Hex();
    }
    // Moves the recording out, one reason why Finish is for a single call.
    result.input = std::move(recorded_);
    if (player_) {
        player_->AddToSummary(result.extra);
        result.playerSucceeded = player_->Succeeded();
    }
    // The program ends with the run; components get their quit call as in a window.
    engine_.Quit();
    return result;
}

// Writes at most one message, about the first line left over, and only counts those after it.
void SimRunner::ReportUnrunLines() {
    if (nextAction_ >= script_.actions.size()) return;
    const GameSnapshot game = GameSnapshot::Take(engine_);
    // A wait whose condition holds now was met in the last frame: --until stopped the run on
    // the very state the script waited for.
    const ScriptAction* a = &script_.actions[nextAction_];
    if (a->verb == ScriptVerb::WAIT && a->condition && a->condition->HeldBy(game)) {
        if (++nextAction_ >= script_.actions.size()) return;
        a = &script_.actions[nextAction_];
    }
    // Stuck means the wait's time had come and its condition still did not hold. A timed wait that
    // was cut short is merely "not run".
    const bool stuck = a->verb == ScriptVerb::WAIT && a->condition && a->time <= engine_.time();
    // Lines that --until cut off are what the user asked for; the rest are worth a word.
    if (!stuck && stoppedBy_ == "until") return;
    // With five actions and the third one next, 5 - 2 - 1 = 2, giving "(nor the 2 lines after
    // it)".
    const size_t others = script_.actions.size() - nextAction_ - 1;
    std::ostringstream why;
    if (stuck) {
        why << a->condition->ToString() << " still did not hold";
        // Only a stuck wait counts as a failure; a line that was not run gets a message and
        // nothing more.
        failedLines_.push_back(a->line);
    } else {
        why << "not run";
    }
    if (others) why << " (nor the " << others << (others == 1 ? " line" : " lines") << " after it)";
    why << ": the run ended at " << PrintedTime(engine_.time()) << " s";
    Message(*a, why.str());
}

void SimRunner::RunDueActions() {
    // Releases go first, so a swipe begun in an earlier frame is over and the pointer free before
    // this frame's actions run.
    ReleaseDueInput();
    // Once a quit has run, later actions stay undone even if they are due in the same frame.
    while (nextAction_ < script_.actions.size() && !quit_) {
        ScriptAction& a = script_.actions[nextAction_];
        // Times never decrease along the list, so nothing after this action is due either.
        if (a.time > engine_.time()) break;
        if (a.verb == ScriptVerb::WAIT) {
            // A wait holds back every later action until its condition holds, or for its seconds
            // from the frame it was reached in.
            if (a.condition && !a.condition->HeldBy(GameSnapshot::Take(engine_))) break;
            if (!a.condition) {
                // Counts from when the wait is reached, not from its written time: `1 wait 2` held
                // back until 5 s ends at 7 s.
                if (!a.waitStartedAt) a.waitStartedAt = engine_.time();
                if (engine_.time() < *a.waitStartedAt + a.seconds) break;
            }
        }
        // Moves on before the action is performed, so one that fails is noted and not tried again.
        ++nextAction_;
        // Reports made earlier in this frame come before the action in the trace.
        TraceNewReports(engine_.frameCount());
        // Opens an input group that EmitEvent closes together with the action's trace line.
        feed_.Begin();
        bool done = Perform(a);
        if (!done) failedLines_.push_back(a.line);
        EmitEvent(ActionJson(a, done));
    }
}

// Lets go of what earlier actions left pressed. These releases belong to no script line, so they
// go through Silent and leave no trace line.
void SimRunner::ReleaseDueInput() {
    if (swipeRelease_) {
        Vector2 at = *swipeRelease_;
        Silent([&] { feed_.Up(at); });
        swipeRelease_.reset();
        pointerHeld_ = false;
    }
    // A key goes up in the first call at or after its release time. Since this runs before the
    // actions, even a hold of 0 seconds keeps the key down until the next call.
    std::erase_if(heldKeys_, [&](const HeldKey& k) {
        if (engine_.time() < k.releaseAt) return false;
        Silent([&] { feed_.SetKey(k.key, false); });
        return true;
    });
}

// Returns whether the action was carried out. False puts its line among the failed ones, while the
// script goes on.
bool SimRunner::Perform(const ScriptAction& action) {
    switch (action.verb) {
        case ScriptVerb::PRESS:
            if (feed_.Press(action.text)) return true;
            Message(action, "no interactable button labelled \"" + QuotedText(action.text) + "\"");
            return false;
        // Only sets a flag; StepFrame ends the run after the frame has been finished, hashed and
        // traced.
        case ScriptVerb::QUIT: quit_ = true; return true;
        case ScriptVerb::WAIT: return true;
        case ScriptVerb::SWIPE: return Swipe(action);
        case ScriptVerb::DOWN:
        case ScriptVerb::UP: return Pointer(action);
        case ScriptVerb::HOLD: {
            double releaseAt = engine_.time() + action.seconds;
            // A key that is already down is not pressed again, only held longer if need be. Held
            // until 5 s, a new hold at 3 s for 1 s would end at 4, so 5 stays.
            for (HeldKey& k : heldKeys_) {
                if (k.key != action.key) continue;
                k.releaseAt = std::max(k.releaseAt, releaseAt);
                return true;
            }
            feed_.SetKey(action.key, true);
            heldKeys_.push_back({action.key, releaseAt});
            return true;
        }
    }
    return false;
}

// Presses where the target appears on screen and leaves the release to ReleaseDueInput, so press
// and release fall in different input phases.
bool SimRunner::Swipe(const ScriptAction& action) {
    if (pointerHeld_) {
        Message(action, "the pointer is already down; skipped");
        return false;
    }
    Camera* camera = Camera::main(engine_.scene());
    if (!camera) {
        Message(action, "no camera to aim with; skipped");
        return false;
    }
    std::string why;
    GameObject* target = FindSwipeTarget(action.text, &why);
    if (!target) {
        Message(action, why + "; skipped");
        return false;
    }
    Vector3 start = camera->WorldToViewportPoint(target->transform().position());
    Vector2 from = ViewportToScreen({start.x, start.y});
    // The delta is added in viewport units before conversion: from x 0.5 a DX of 0.2 releases at
    // 0.7 of the width.
    Vector2 to = ViewportToScreen({start.x + static_cast<float>(action.x), start.y + static_cast<float>(action.y)});
    feed_.Down(from);
    // Marks the pointer as taken, so another swipe or a down before the release is refused.
    pointerHeld_ = true;
    swipeRelease_ = to;
    return true;
}

namespace {

// "Level2/Tank_3" names a Tank_3 whose parent is named Level2: the parts are the names up the
// parent chain, nearest last.
bool MatchesPath(GameObject& o, const std::vector<std::string_view>& parts) {
    GameObject* at = &o;
    // Goes from the last part upwards and stops when the parts run out, so the first need not be a
    // root: an object at World/Level2/Tank_3 matches Level2/Tank_3 too.
    for (size_t i = parts.size(); i-- > 0;) {
        if (!at || at->name() != parts[i]) return false;
        Transform* parent = at->transform().parent();
        at = parent ? &parent->gameObject() : nullptr;
    }
    return true;
}

// Gives the full path from the root, which a script can use as it stands to tell namesakes apart.
std::string PathOf(GameObject& o) {
    std::string path = o.name();
    for (Transform* p = o.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
    return path;
}

}  // namespace

// Picks one object for a name or path in three steps: matches in the current level before others,
// then a sole match, then the only one in view. Returns null with the reason in why if that leaves
// none or several.
GameObject* SimRunner::FindSwipeTarget(const std::string& name, std::string* why) {
    // These are views into name, so they hold only as long as it does. A name without a slash
    // makes one part.
    std::vector<std::string_view> parts;
    for (size_t pos = 0;;) {
        size_t slash = name.find('/', pos);
        parts.push_back(std::string_view(name).substr(pos, slash == std::string::npos ? std::string::npos : slash - pos));
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    // For a moment after a level change the won level's clone is still there with the same names,
    // and the next level waits behind: the current level's object comes first.
    const LevelController* lc = engine_.scene().FindObjectOfType<LevelController>();
    const GameObject* level = lc ? lc->currentLevelTransform.Get() : nullptr;
    std::vector<GameObject*> inLevel, elsewhere;
    engine_.scene().ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy() || o.isDestroying() || !MatchesPath(o, parts)) return;
        // Without a level controller or a current level nothing counts as inside, and the whole
        // scene is one pool.
        const bool inside = level && (&o == level || o.transform().IsChildOf(level->transform()));
        (inside ? inLevel : elsewhere).push_back(&o);
    });
    const std::vector<GameObject*>& pool = inLevel.empty() ? elsewhere : inLevel;
    if (pool.size() == 1) return pool[0];
    if (pool.empty()) {
        *why = "no active object named \"" + QuotedText(name) + "\"";
        return nullptr;
    }
    // A press only reaches what the camera sees: of several, the one in view.
    GameObject* inView = nullptr;
    int seen = 0;
    if (Camera* camera = Camera::main(engine_.scene())) {
        for (GameObject* o : pool) {
            Vector3 v = camera->WorldToViewportPoint(o->transform().position());
            // The z test is needed because a point behind the camera can still project to x and y
            // between 0 and 1.
            if (v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1) {
                inView = o;
                ++seen;
            }
        }
    }
    // None or several in view is still ambiguous, so the error lists candidates instead of taking
    // the first.
    if (seen == 1) return inView;
    std::string list;
    // Shows at most four paths; six matches give four and "and 2 more".
    for (size_t i = 0; i < pool.size() && i < 4; ++i) list += (i ? ", " : "") + QuotedText(PathOf(*pool[i]));
    if (pool.size() > 4) list += " and " + std::to_string(pool.size() - 4) + " more";
    *why = "\"" + QuotedText(name) + "\" names " + std::to_string(pool.size()) + " objects (" + list +
           "); give a path that tells them apart";
    return nullptr;
}

bool SimRunner::Pointer(const ScriptAction& action) {
    bool down = action.verb == ScriptVerb::DOWN;
    // One comparison covers both refusals: a down while the pointer is held and an up while it is
    // not.
    if (down == pointerHeld_) {
        Message(action, down ? "the pointer is already down; skipped" : "the pointer is not down; skipped");
        return false;
    }
    Vector2 at = ViewportToScreen({static_cast<float>(action.x), static_cast<float>(action.y)});
    if (down)
        feed_.Down(at);
    else
        feed_.Up(at);
    pointerHeld_ = down;
    return true;
}

Vector2 SimRunner::ViewportToScreen(Vector2 viewport) const {
    if (Camera* camera = Camera::main(engine_.scene())) {
        Vector3 s = camera->ViewportToScreenPoint({viewport.x, viewport.y, 0});
        return {s.x, s.y};
    }
    // Without a camera the viewport is the whole screen.
    Vector2 size = engine_.input().screenSize();
    return {viewport.x * size.x, viewport.y * size.y};
}

// Writes scriptName:line: verb: text, as in `a.txt:12: swipe: no camera to aim with; skipped`.
void SimRunner::Message(const ScriptAction& action, const std::string& text) {
    messages_ << config_.scriptName << ":" << action.line << ": " << ScriptVerbName(action.verb) << ": " << text
              << '\n';
}

void SimRunner::Message(const std::string& text) { messages_ << text << '\n'; }

// Holds the arguments as the script gave them, without the rounding that frame lines get. A quit
// has none to add.
nlohmann::ordered_json SimRunner::ActionJson(const ScriptAction& action, bool done) const {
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
        case ScriptVerb::WAIT:
            if (action.condition)
                j["until"] = action.condition->ToString();
            else
                j["seconds"] = action.seconds;
            break;
        case ScriptVerb::QUIT: break;
    }
    j["done"] = done;
    return j;
}

// Gives a player's input the same treatment as a script action: earlier reports first, then the
// input as one group, then its line. The caller's fields go between the time and the done flag;
// one named frame or t would replace the value set here.
void SimRunner::Act(const nlohmann::ordered_json& fields, const std::function<bool()>& perform) {
    TraceNewReports(engine_.frameCount());
    feed_.Begin();
    bool done = perform();
    nlohmann::ordered_json j;
    j["frame"] = engine_.frameCount();
    j["t"] = PrintedTime(engine_.time());
    for (auto it = fields.begin(); it != fields.end(); ++it) j[it.key()] = it.value();
    j["done"] = done;
    EmitEvent(j);
}

// Closes the group without an event, so a recording still gets the input and a replay repeats it
// without printing a line.
void SimRunner::Silent(const std::function<void()>& perform) {
    feed_.Begin();
    perform();
    feed_.End();
}

void SimRunner::Replay(const InputGroup& group) {
    // The same order as the run that was recorded: reports first, then the input, then its line.
    if (group.event) TraceNewReports(engine_.frameCount());
    feed_.Begin();
    for (const InputOp& op : group.ops) feed_.Apply(op);
    if (group.event)
        EmitEvent(*group.event);
    else
        feed_.End();
}

// Ends the group opened by feed_.Begin, which must have come first. The event goes to the feed
// even when nothing is traced, so a recording made without a trace can still reproduce the line.
void SimRunner::EmitEvent(const nlohmann::ordered_json& event) {
    if (trace_) *trace_ << JsonLine(event) << '\n';
    feed_.End(event);
}

void SimRunner::TraceNewReports(uint64_t frame) {
    const auto& reports = engine_.analytics().reports();
    // The cursor moves on even without a trace, so each report is visited once. The caller
    // supplies the frame number the line carries.
    for (; tracedReports_ < reports.size(); ++tracedReports_) {
        if (!trace_) continue;
        nlohmann::ordered_json j;
        j["frame"] = frame;
        j.update(ReportJson(reports[tracedReports_]));
        *trace_ << JsonLine(j) << '\n';
    }
}

void SimRunner::TraceFrame(uint64_t frame, double time, const GameSnapshot& game) {
    if (!trace_) return;
    nlohmann::ordered_json j = FrameJson(frame, time, game);
    if (config_.traceChanges) {
        // The frame number and time differ from frame to frame, so they are left out of the
        // comparison; otherwise no two lines would match. The line that is written still has both.
        nlohmann::ordered_json body = j;
        body.erase("frame");
        body.erase("t");
        std::string text = JsonLine(body);
        if (text == lastFrameLine_) return;
        lastFrameLine_ = std::move(text);
    }
    *trace_ << JsonLine(j) << '\n';
}

// Each frame's hash takes in the one before it, so the final value depends on the whole run and
// not just on where it ended.
void SimRunner::HashFrame() { stateHash_ = frameHash_.Frame(stateHash_, engine_.time(), engine_.scene()); }

}  // namespace yf::app

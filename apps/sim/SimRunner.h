#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/GameSnapshot.h"
#include "sim/InputFeed.h"
#include "sim/LevelView.h"
#include "sim/Script.h"
#include "sim/StateHash.h"
#include "sim/StopCondition.h"
#include "platform/engine/Analytics.h"
#include "platform/input/Key.h"
#include "platform/math/Vector2.h"

namespace yf {
class Engine;
class GameObject;
}

namespace yf::app {

class SimRunner;

// Plays the game alongside (or instead of) the script: the autoplayer, the solver, a replay.
class SimPlayer {
public:
    virtual ~SimPlayer() = default;
    // Once, after the first scene is loaded and before its first frame.
    virtual void Begin(SimRunner& runner) { (void)runner; }
    // Between two frames, with what the last one left. Looking ahead happens here, where the run
    // is between frames and can be copied.
    virtual void AfterFrame(SimRunner& runner, LazySnapshot& game) = 0;
    // In the input phase of a frame, after the script's actions: feeds what it planned.
    virtual void InputPhase(SimRunner& runner) = 0;
    // Why the run ends now, once the player is through ("won", "lost", "replay end").
    virtual std::optional<std::string> Finished() const { return std::nullopt; }
    // The game time to stop at when no --seconds is given; nothing for no limit.
    virtual std::optional<double> DefaultSeconds() const = 0;
    // False when the player did not do what it was asked (a lost or unfinished autoplay, an
    // unsolved level): the run exits with status 1.
    virtual bool Succeeded() const { return true; }
    // Its own keys for the summary.
    virtual void AddToSummary(nlohmann::ordered_json& summary) const { (void)summary; }
    // Whether its input in this frame may hold a pointer press and its release together.
    virtual bool MayPressAndReleaseTogether(uint64_t frame) const {
        (void)frame;
        return true;
    }
};

struct SimConfig {
    uint64_t seed = 1;
    float frameDuration = 1.0f / 240.0f;
    // Game time to stop at; without it the run ends when the script quits, else after kDefaultSeconds.
    std::optional<double> seconds;
    std::optional<StopCondition> until;
    // How messages name the script ("run.txt", "<stdin>").
    std::string scriptName = "script";
    // The template the level sequence plays first.
    int startLevel = 0;
    // Keep every input operation with its frame, for a recording.
    bool record = false;
    // Write a frame line only when it differs from the one before (frame number and time aside).
    bool traceChanges = false;
    // The screen the pointer's pixels are on (the window's, kept by its recordings); unset keeps
    // the input system's default.
    std::optional<Vector2> screenSize;
};

struct SimResult {
    GameSnapshot game;
    ObjectCounts counts;
    double time = 0;
    uint64_t frames = 0;
    std::vector<Analytics::Report> reports;
    // "quit", "seconds", "until", or what the player gave.
    std::string stoppedBy;
    // A hash of every object's transform after every frame: equal for runs that went alike to the bit.
    std::string stateHash;
    // Script lines that failed: an action skipped with a message, a wait that was reached but
    // never held. A run with any of them exits with status 1.
    std::vector<int> failedLines;
    // What the player's Succeeded said; true without a player.
    bool playerSucceeded = true;
    // With SimConfig::record: the input of the run, in order.
    std::vector<InputGroup> input;
    // The player's keys, appended to the summary.
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
};

// Runs an engine's scene list headless under a script and, optionally, a player. The engine must
// have its scenes added; Run seeds it, sets the frame duration and the first level, loads scene 0
// and steps frames. Script actions run at the start of the input phase of the first frame whose
// game time is at or after theirs; pointer and key input they feed is processed in that same
// phase. A swipe presses in its frame and releases in the next; a held key is let go in the first
// frame at least its seconds after it went down. Run-time problems (a press with no such button)
// go to `messages` naming the script line; the run goes on.
class SimRunner {
public:
    static constexpr double kDefaultSeconds = 60.0;

    SimRunner(Engine& engine, Script script, SimConfig config, std::ostream& messages,
              std::ostream* trace = nullptr, SimPlayer* player = nullptr);
    SimResult Run();

    // Run in steps, for a window that interleaves drawing: Begin loads the first scene, StepFrame
    // runs one frame and says whether the run goes on, Finish ends it (quit calls included).
    void Begin();
    bool StepFrame();
    SimResult Finish();
    // Ends the run from outside (a window that closed): StepFrame runs no more frames.
    void Stop(std::string why) { End(std::move(why)); }
    // Why the run stopped, once StepFrame has returned false.
    const std::string& stoppedBy() const { return stoppedBy_; }

    // For players.
    Engine& engine() { return engine_; }
    InputFeed& feed() { return feed_; }
    const SimConfig& config() const { return config_; }
    // An action of the player: the trace gets a line with the frame, the time, `fields` and
    // whether `perform` did it; a recording gets the input it fed.
    void Act(const nlohmann::ordered_json& fields, const std::function<bool()>& perform);
    // Input that belongs to an earlier action (a release): recorded, no trace line.
    void Silent(const std::function<void()>& perform);
    // A recorded group, fed and traced exactly as it was.
    void Replay(const InputGroup& group);
    // A line on the message stream.
    void Message(const std::string& text);

private:
    bool End(std::string why);
    void RunDueActions();
    // The message for the first line that never ran, at the end of the run.
    void ReportUnrunLines();
    // Lets go of what earlier actions hold: a swipe's release, keys whose time is up.
    void ReleaseDueInput();
    // False (with a message) when the action could not be carried out.
    bool Perform(const ScriptAction& action);
    bool Swipe(const ScriptAction& action);
    // The object a swipe names: a name or a path of names ("Level2/Tank_3"), the current level's
    // objects first; null with *why when none or more than one is left.
    GameObject* FindSwipeTarget(const std::string& name, std::string* why);
    bool Pointer(const ScriptAction& action);
    Vector2 ViewportToScreen(Vector2 viewport) const;
    void Message(const ScriptAction& action, const std::string& text);
    nlohmann::ordered_json ActionJson(const ScriptAction& action, bool done) const;
    // Writes an event line and closes the feed's group with it.
    void EmitEvent(const nlohmann::ordered_json& event);
    // Trace lines for the reports sent since the last call, in the given frame.
    void TraceNewReports(uint64_t frame);
    void TraceFrame(uint64_t frame, double time, const GameSnapshot& game);
    void HashFrame();

    Engine& engine_;
    Script script_;
    SimConfig config_;
    std::ostream& messages_;
    std::ostream* trace_;
    SimPlayer* player_;
    InputFeed feed_;
    std::vector<InputGroup> recorded_;
    size_t nextAction_ = 0;
    size_t tracedReports_ = 0;
    bool quit_ = false;
    std::string lastFrameLine_;
    uint64_t stateHash_ = 0;
    StateHash frameHash_;
    double limit_ = kDefaultSeconds;
    std::string stoppedBy_;
    bool ended_ = false;
    std::vector<int> failedLines_;

    // The pointer as the script left it (the input system applies it later in the frame).
    bool pointerHeld_ = false;
    std::optional<Vector2> swipeRelease_;
    struct HeldKey {
        Key key;
        double releaseAt;
    };
    std::vector<HeldKey> heldKeys_;
};

}  // namespace yf::app

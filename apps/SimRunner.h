#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GameSnapshot.h"
#include "Script.h"
#include "StopCondition.h"
#include "platform/Analytics.h"
#include "platform/input/Key.h"
#include "platform/math/Vector2.h"

namespace yf {
class Engine;
}

namespace yf::app {

struct SimConfig {
    uint64_t seed = 1;
    float frameDuration = 1.0f / 240.0f;
    // Game time to stop at; without it the run ends when the script quits, else after kDefaultSeconds.
    std::optional<double> seconds;
    std::optional<StopCondition> until;
    // How messages name the script ("run.txt", "<stdin>").
    std::string scriptName = "script";
};

struct SimResult {
    GameSnapshot game;
    double time = 0;
    uint64_t frames = 0;
    std::vector<Analytics::Report> reports;
    // "quit", "seconds" or "until".
    std::string stoppedBy;
};

// Runs an engine's scene list headless under a script. The engine must have its scenes added;
// Run seeds it, sets the frame duration, loads scene 0 and steps frames. Script actions run at the
// start of the input phase of the first frame whose game time is at or after theirs; pointer and
// key input they feed is processed in that same phase. A swipe presses in its frame and releases in
// the next; a held key is let go in the first frame at least its seconds after it went down.
// Run-time problems (a press with no such button) go to `messages` naming the script line; the
// run goes on.
class SimRunner {
public:
    static constexpr double kDefaultSeconds = 60.0;

    SimRunner(Engine& engine, Script script, SimConfig config, std::ostream& messages,
              std::ostream* trace = nullptr);
    SimResult Run();

private:
    void RunDueActions();
    // Lets go of what earlier actions hold: a swipe's release, keys whose time is up.
    void ReleaseDueInput();
    // False (with a message) when the action could not be carried out.
    bool Perform(const ScriptAction& action);
    bool Swipe(const ScriptAction& action);
    bool Pointer(const ScriptAction& action);
    Vector2 ViewportToScreen(Vector2 viewport) const;
    void Message(const ScriptAction& action, const std::string& text);
    void TraceEvent(const ScriptAction& action, bool done);
    // Trace lines for the reports sent since the last call, in the given frame.
    void TraceNewReports(uint64_t frame);

    Engine& engine_;
    Script script_;
    SimConfig config_;
    std::ostream& messages_;
    std::ostream* trace_;
    size_t nextAction_ = 0;
    size_t tracedReports_ = 0;
    bool quit_ = false;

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

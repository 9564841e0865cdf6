#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "play/PlaySettings.h"
#include "sim/Script.h"

namespace yf {
class Engine;
class GameWindow;
}  // namespace yf

namespace yf::app {

class PanelOverlay;
class WindowPlayer;

// The window's test mode: plays a script in the simulator's format by pushing real SDL events
// into SDL's queue (so they take the whole window path: panels, input mapping, the player), takes
// screenshots at given game times and ends the run after a given time.
//
// An action runs at the start of the first rendered frame at or after its time: `press LABEL`
// clicks the centre of that button as drawn, `swipe NAME DX DY` presses on the object's projected
// screen point and releases a frame later at the viewport delta, `down`/`up` press and release
// at a viewport point, `hold KEY S` holds a key, `wait` holds later lines back as in the
// simulator, `quit` closes the window.
class TestDriver {
public:
    TestDriver(Engine& engine, GameWindow& gameWindow, PanelOverlay& overlay, const WindowPlayer& player,
               const PlaySettings& settings, std::ostream& messages);

    // GameWindow::beforeEvents.
    void BeforeEvents();
    // GameWindow::afterDraw.
    void AfterDraw();
    // False when a screenshot could not be written.
    bool ok() const { return ok_; }

private:
    bool Perform(const ScriptAction& action);
    void PushButton(bool down, Vector2 window);
    void PushMotion(Vector2 window);
    void PushKey(Key key, bool down);
    Vector2 ViewportToWindow(double x, double y) const;
    void WriteProbes(const std::string& path) const;
    void Message(const ScriptAction& action, const std::string& text);

    Engine& engine_;
    GameWindow& gameWindow_;
    PanelOverlay& overlay_;
    const WindowPlayer& player_;
    Script script_;
    std::string scriptName_;
    std::vector<TimedShot> shots_;
    std::vector<std::string> probes_;
    std::optional<double> exitAfter_;
    bool touch_ = false;
    std::ostream& messages_;
    size_t next_ = 0;
    size_t nextShot_ = 0;
    std::optional<Vector2> releaseAt_;
    struct HeldKey {
        Key key;
        double releaseAt;
    };
    std::vector<HeldKey> heldKeys_;
    bool ok_ = true;
};

}  // namespace yf::app

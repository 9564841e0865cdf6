#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/window/InputSink.h"
#include "sim/InputFeed.h"
#include "sim/SimRunner.h"

namespace yf::app {

// The person at the window, as the simulator sees a player: pointer, keys and button presses
// from the window are kept until the next logic step's input phase and fed there through the
// simulator's input feed, each as one traced action. That is the path `down`, `up`, `hold` and
// `press` of a script take, so a recording of a window run replays headless to the bit.
//
// Pointer moves are not fed: the game reads the pointer where it is pressed and released, and
// both carry their position.
class WindowPlayer : public SimPlayer, public InputSink {
public:
    void AfterFrame(SimRunner& runner, LazySnapshot& game) override;
    void InputPhase(SimRunner& runner) override;
    std::optional<double> DefaultSeconds() const override { return std::nullopt; }

    void PointerDown(Vector2 screen) override;
    void PointerUp(Vector2 screen) override;
    void KeyChanged(Key key, bool held) override;
    // A tap on a panel button: presses the button with this label, as `press LABEL` does.
    void PressButton(const std::string& label);

    // What the last frame left, for the window's panels and test mode.
    const GameSnapshot& game() const { return game_; }

private:
    std::vector<InputOp> pending_;
    GameSnapshot game_;
};

}  // namespace yf::app

#pragma once

#include "platform/input/Key.h"
#include "platform/math/Vector2.h"

namespace yf {

class InputSystem;

// Where the window's pointer and keys go. Screen points are pixels of the game's screen from the
// bottom left, as the input system takes them. Calls come between logic steps; what they feed is
// for the next step's input phase.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void PointerDown(Vector2 screen) = 0;
    virtual void PointerMove(Vector2 screen) { (void)screen; }
    virtual void PointerUp(Vector2 screen) = 0;
    virtual void KeyChanged(Key key, bool held) = 0;
};

// Feeds the engine's input system directly: a press and a release carry their own position, as
// the simulator's down and up do; moves in between only update the pointer.
class EngineInputSink : public InputSink {
public:
    explicit EngineInputSink(InputSystem& input) : input_(input) {}
    void PointerDown(Vector2 screen) override;
    void PointerMove(Vector2 screen) override;
    void PointerUp(Vector2 screen) override;
    void KeyChanged(Key key, bool held) override;

private:
    InputSystem& input_;
};

}  // namespace yf

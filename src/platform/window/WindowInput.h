#pragma once

#include <cstdint>

#include "platform/input/Key.h"
#include "platform/math/Vector2.h"
#include "platform/window/Renderer.h"

union SDL_Event;

namespace yf {

class InputSink;

// Where the game's screen sits in the window: window event units to the game's screen pixels
// (bottom left origin) and back. The game's screen keeps its size for the whole run (recordings
// keep it); the window shows it in `viewport`, letterboxed when the window has another shape.
struct ScreenMapping {
    Vector2 windowSize{1, 1};
    Vector2 drawableSize{1, 1};
    Viewport viewport;
    Vector2 screenSize{1, 1};

    // The largest rectangle of the screen's shape, centred in the drawable.
    static ScreenMapping Fit(Vector2 windowSize, Vector2 drawableSize, Vector2 screenSize);
    Vector2 ToScreen(float windowX, float windowY) const;
    Vector2 ToWindow(Vector2 screen) const;
};

// Turns SDL mouse, touch and key events into the game's pointer and keys. The left mouse button
// and the first finger down are the pointer; other buttons and fingers are ignored.
class WindowInput {
public:
    // True when the event was pointer or key input (fed to `sink`).
    bool Handle(const SDL_Event& event, const ScreenMapping& mapping, InputSink& sink);
    bool pointerHeld() const { return held_; }

    // The key for an SDL key code; Key::None for keys the game does not know.
    static Key KeyFromSdl(int32_t keycode);

private:
    bool held_ = false;
    bool byFinger_ = false;
    int64_t finger_ = 0;
};

}  // namespace yf

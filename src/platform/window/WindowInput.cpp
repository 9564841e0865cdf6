/*
 * Maps window positions to the game's letterboxed screen and turns SDL events into calls on an
 * InputSink. Handle merges mouse and touch into a single pointer: whichever presses first owns it
 * until its own release, and the other is refused meanwhile. That ownership lives in held_,
 * byFinger_ and finger_, so one WindowInput has to see the whole event stream. Fit has to be run
 * again whenever the window or drawable changes size.
 */
#include "platform/window/WindowInput.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "platform/window/InputSink.h"

namespace yf {

// The smaller of the two ratios makes the whole screen fit. A 540x960 screen in a 1920x1080
// drawable gets scale min(3.56, 1.125) = 1.125, so the viewport is 608x1080 (607.5 rounded up) at
// x = (1920 - 608) / 2 = 656, y = 0.
ScreenMapping ScreenMapping::Fit(Vector2 windowSize, Vector2 drawableSize, Vector2 screenSize) {
    ScreenMapping m;
    // Sizes are held to at least 1 because the conversions divide by them, and a window may report
    // zero.
    m.windowSize = {std::max(windowSize.x, 1.0f), std::max(windowSize.y, 1.0f)};
    m.drawableSize = {std::max(drawableSize.x, 1.0f), std::max(drawableSize.y, 1.0f)};
    m.screenSize = {std::max(screenSize.x, 1.0f), std::max(screenSize.y, 1.0f)};
    float scale = std::min(m.drawableSize.x / m.screenSize.x, m.drawableSize.y / m.screenSize.y);
    int w = std::max(1, static_cast<int>(std::lround(m.screenSize.x * scale)));
    int h = std::max(1, static_cast<int>(std::lround(m.screenSize.y * scale)));
    m.viewport = {(static_cast<int>(m.drawableSize.x) - w) / 2, (static_cast<int>(m.drawableSize.y) - h) / 2, w, h};
    return m;
}

// Goes from window units to drawable pixels, then to the viewport and the screen. In a 1920-wide
// window with the viewport at 656 and 608 wide, x = 960 gives (960 - 656) * 540 / 608 = 270, the
// middle of a 540-wide screen. Points on the letterbox bars are not clamped and come out below 0
// or beyond screenSize.
Vector2 ScreenMapping::ToScreen(float windowX, float windowY) const {
    // Window units run from the top left; drawable pixels and the screen from the bottom left.
    float px = windowX * drawableSize.x / windowSize.x;
    float py = drawableSize.y - windowY * drawableSize.y / windowSize.y;
    return {(px - static_cast<float>(viewport.x)) * screenSize.x / static_cast<float>(viewport.width),
            (py - static_cast<float>(viewport.y)) * screenSize.y / static_cast<float>(viewport.height)};
}

// Undoes ToScreen step by step in the opposite order, including the flip of y.
Vector2 ScreenMapping::ToWindow(Vector2 screen) const {
    float px = screen.x * static_cast<float>(viewport.width) / screenSize.x + static_cast<float>(viewport.x);
    float py = screen.y * static_cast<float>(viewport.height) / screenSize.y + static_cast<float>(viewport.y);
    return {px * windowSize.x / drawableSize.x, (drawableSize.y - py) * windowSize.y / drawableSize.y};
}

bool WindowInput::Handle(const SDL_Event& e, const ScreenMapping& mapping, InputSink& sink) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A press is refused while the pointer is held, so the sink never gets a second
            // PointerDown before the matching PointerUp.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || held_) return false;
            held_ = true;
            byFinger_ = false;
            sink.PointerDown(mapping.ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            // Moves are passed on without a button held too, so the sink can follow a hovering
            // mouse; only a finger holding the pointer blocks them.
            if (e.motion.which == SDL_TOUCH_MOUSEID || (held_ && byFinger_)) return false;
            sink.PointerMove(mapping.ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONUP:
            // A release counts only if the mouse made the press, so letting go of the button
            // cannot end a finger's drag.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !held_ || byFinger_)
                return false;
            held_ = false;
            sink.PointerUp(mapping.ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            Vector2 at = mapping.ToScreen(e.tfinger.x * mapping.windowSize.x, e.tfinger.y * mapping.windowSize.y);
            if (e.type == SDL_FINGERDOWN) {
                if (held_) return false;
                held_ = true;
                byFinger_ = true;
                finger_ = e.tfinger.fingerId;
                sink.PointerDown(at);
                return true;
            }
            // Only the finger that pressed may move or release the pointer; others on the glass
            // are ignored until it lifts.
            if (!held_ || !byFinger_ || e.tfinger.fingerId != finger_) return false;
            if (e.type == SDL_FINGERMOTION) {
                sink.PointerMove(at);
            } else {
                held_ = false;
                sink.PointerUp(at);
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped so that the sink hears of a key only when it really goes down
            // or up.
            if (e.key.repeat) return false;
            Key key = KeyFromSdl(e.key.keysym.sym);
            if (key == Key::None) return false;
            sink.KeyChanged(key, e.type == SDL_KEYDOWN);
            return true;
        }
        default: return false;
    }
}

// SDL's codes for letters and digits are their ASCII values, so an offset is enough: SDLK_c lies 2
// past SDLK_a and becomes Key::A + 2. This needs Key to keep A to Z and Alpha0 to Alpha9 in
// unbroken order.
Key WindowInput::KeyFromSdl(int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        default: return Key::None;
    }
}

}  // namespace yf

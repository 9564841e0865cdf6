/*
 * Passes window input on to the engine's input system, setting the pointer position before each
 * press or release so that it happens at its own point.
 */
#include "platform/window/InputSink.h"

#include "platform/input/InputSystem.h"

namespace yf {

void EngineInputSink::PointerDown(Vector2 screen) {
    input_.SetPointerPosition(screen);
    input_.PointerDown();
}

void EngineInputSink::PointerMove(Vector2 screen) { input_.SetPointerPosition(screen); }

void EngineInputSink::PointerUp(Vector2 screen) {
    input_.SetPointerPosition(screen);
    input_.PointerUp();
}

void EngineInputSink::KeyChanged(Key key, bool held) { input_.SetKey(key, held); }

}  // namespace yf

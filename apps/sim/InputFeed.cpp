/*
 * Feeds button presses, pointer events and keys to the engine and, while a sink is set, keeps a
 * copy of each. The four feeding methods hand the operation to Keep before they act on it, and
 * Apply turns a kept operation back into the same call. Begin and End bracket the operations that
 * belong together.
 */
#include "sim/InputFeed.h"

#include "core/Button.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputSystem.h"

namespace yf::app {

// The press is kept before the lookup, so one that finds no button is recorded too.
bool InputFeed::Press(const std::string& label) {
    InputOp op;
    op.kind = InputOp::Kind::PRESS;
    op.label = label;
    Keep(op);
    Button* button = Button::FindInteractable(engine_.scene(), label);
    return button && button->Press();
}

void InputFeed::Down(Vector2 screen) {
    InputOp op;
    op.kind = InputOp::Kind::DOWN;
    op.screen = screen;
    Keep(op);
    engine_.input().SetPointerPosition(screen);
    engine_.input().PointerDown();
}

void InputFeed::Up(Vector2 screen) {
    InputOp op;
    op.kind = InputOp::Kind::UP;
    op.screen = screen;
    Keep(op);
    engine_.input().SetPointerPosition(screen);
    engine_.input().PointerUp();
}

void InputFeed::SetKey(Key key, bool held) {
    InputOp op;
    op.kind = InputOp::Kind::KEY;
    op.key = key;
    op.held = held;
    Keep(op);
    engine_.input().SetKey(key, held);
}

// Goes through the public methods, so an applied operation is itself recorded while a sink is set.
void InputFeed::Apply(const InputOp& op) {
    switch (op.kind) {
        case InputOp::Kind::PRESS: Press(op.label); break;
        case InputOp::Kind::DOWN: Down(op.screen); break;
        case InputOp::Kind::UP: Up(op.screen); break;
        case InputOp::Kind::KEY: SetKey(op.key, op.held); break;
    }
}

void InputFeed::Begin() {
    if (!sink_) return;
    open_ = InputGroup{};
    open_->frame = engine_.frameCount();
}

void InputFeed::End(std::optional<nlohmann::ordered_json> event) {
    if (!sink_ || !open_) return;
    open_->event = std::move(event);
    // A group with neither input nor a line would only make the recording longer.
    if (!open_->ops.empty() || open_->event) sink_->push_back(std::move(*open_));
    // Moving from the group leaves the optional engaged; without the reset, later input would join
    // it instead of standing alone.
    open_.reset();
}

void InputFeed::Keep(InputOp op) {
    if (!sink_) return;
    if (open_) {
        open_->ops.push_back(std::move(op));
        return;
    }
    // Input outside a group stands alone.
    InputGroup g;
    g.frame = engine_.frameCount();
    g.ops.push_back(std::move(op));
    sink_->push_back(std::move(g));
}

}  // namespace yf::app

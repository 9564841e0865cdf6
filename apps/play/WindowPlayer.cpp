/*
 * Carries input from the window into the simulation and state back out. The pointer, key and
 * button methods only append to pending_, in arrival order, and InputPhase hands the whole batch
 * to the runner one action at a time. AfterFrame stores the snapshot that game() returns until the
 * next frame replaces it.
 */
#include "play/WindowPlayer.h"

#include "sim/Script.h"

namespace yf::app {

void WindowPlayer::AfterFrame(SimRunner& runner, LazySnapshot& game) {
    (void)runner;
    game_ = game.get();
}

void WindowPlayer::InputPhase(SimRunner& runner) {
    std::vector<InputOp> ops;
    // Emptied before the first action runs, so input queued meanwhile waits for the next phase and
    // cannot disturb the loop.
    ops.swap(pending_);
    for (const InputOp& op : ops) {
        nlohmann::ordered_json fields;
        switch (op.kind) {
            case InputOp::Kind::PRESS:
                fields["event"] = "press";
                fields["label"] = op.label;
                break;
            case InputOp::Kind::DOWN:
            case InputOp::Kind::UP:
                fields["event"] = op.kind == InputOp::Kind::DOWN ? "down" : "up";
                fields["screen"] = {op.screen.x, op.screen.y};
                break;
            case InputOp::Kind::KEY:
                fields["event"] = "key";
                fields["key"] = KeyName(op.key);
                fields["held"] = op.held;
                break;
        }
        fields["from"] = "window";
        runner.Act(fields, [&] {
            // A press passes on what the feed returns; pointer and key changes count as done.
            if (op.kind == InputOp::Kind::PRESS) return runner.feed().Press(op.label);
            runner.feed().Apply(op);
            return true;
        });
    }
}

void WindowPlayer::PointerDown(Vector2 screen) {
    InputOp op;
    op.kind = InputOp::Kind::DOWN;
    op.screen = screen;
    pending_.push_back(op);
}

void WindowPlayer::PointerUp(Vector2 screen) {
    InputOp op;
    op.kind = InputOp::Kind::UP;
    op.screen = screen;
    pending_.push_back(op);
}

void WindowPlayer::KeyChanged(Key key, bool held) {
    InputOp op;
    op.kind = InputOp::Kind::KEY;
    op.key = key;
    op.held = held;
    pending_.push_back(op);
}

void WindowPlayer::PressButton(const std::string& label) {
    InputOp op;
    op.kind = InputOp::Kind::PRESS;
    op.label = label;
    pending_.push_back(op);
}

}  // namespace yf::app

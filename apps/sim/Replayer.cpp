/*
 * Walks the recorded groups with one forward cursor, replaying each group whose frame has come and
 * ending the run once the recorded number of frames has been reached.
 */
#include "sim/Replayer.h"

#include "platform/engine/Engine.h"

namespace yf::app {

void Replayer::AfterFrame(SimRunner& runner, LazySnapshot& game) {
    (void)game;
    if (runner.engine().frameCount() >= recording_.frames) finished_ = recording_.stoppedBy;
}

bool Replayer::MayPressAndReleaseTogether(uint64_t frame) const {
    bool down = false;
    for (size_t i = next_; i < recording_.groups.size() && recording_.groups[i].frame <= frame; ++i) {
        // Overdue groups don't count: only a DOWN followed by an UP in this very frame does, even
        // across two groups.
        if (recording_.groups[i].frame < frame) continue;
        for (const InputOp& op : recording_.groups[i].ops) {
            if (op.kind == InputOp::Kind::DOWN) down = true;
            if (op.kind == InputOp::Kind::UP && down) return true;
        }
    }
    return false;
}

void Replayer::InputPhase(SimRunner& runner) {
    const uint64_t frame = runner.engine().frameCount();
    while (next_ < recording_.groups.size() && recording_.groups[next_].frame <= frame)
        runner.Replay(recording_.groups[next_++]);
}

}  // namespace yf::app

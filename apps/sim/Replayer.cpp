#include "sim/Replayer.h"

#include "platform/engine/Engine.h"

namespace yf::app {

void Replayer::AfterFrame(SimRunner& runner, LazySnapshot& game) {
    (void)game;
    if (runner.engine().frameCount() >= recording_.frames) finished_ = recording_.stoppedBy;
}

void Replayer::InputPhase(SimRunner& runner) {
    const uint64_t frame = runner.engine().frameCount();
    while (next_ < recording_.groups.size() && recording_.groups[next_].frame <= frame)
        runner.Replay(recording_.groups[next_++]);
}

}  // namespace yf::app

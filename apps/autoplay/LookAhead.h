#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "autoplay/Swipes.h"

namespace yf {
class Engine;
}

namespace yf::app {

// What one look-ahead copy of the run does: make these swipes, each in the first frame the yard
// is ready (the first one at once), wait until the yard is settled, then maybe play on without
// input until the level ends or the horizon.
struct LookJob {
    enum class Rollout { NEVER, IF_ENTERED, ALWAYS };
    LookJob() = default;
    LookJob(std::vector<SwipeMove> s, Rollout r, std::vector<SwipeMove> t = {})
        : swipes(std::move(s)), rollout(r), then(std::move(t)) {}

    std::vector<SwipeMove> swipes;
    Rollout rollout = Rollout::IF_ENTERED;
    // When the rollout runs: these first, each in the first frame the yard is ready, skipping a
    // tank that is no longer parked; a way to ask "and then the others as soon as they can go".
    std::vector<SwipeMove> then;
    // The rollout is read only for a win: it may stop once no tank can reach the road's end.
    bool winOnly = false;
};

struct LookResult {
    enum class Outcome { OPEN, WON, LOST };

    // The copy reported back (false: it crashed or ran past its wall-clock limit).
    bool ran = false;
    // Every swipe drove its tank.
    bool applied = false;
    // Why a swipe did not apply.
    std::string failure;
    // The last swipe's tank went onto the road.
    bool entered = false;
    // The yard once settled after the swipes: parked tanks' places and the others' states.
    std::string yardKey;
    // The moves the settled yard offers.
    std::vector<SwipeMove> next;
    // The moves of `then` that were made, in order.
    std::vector<SwipeMove> made;
    // Every press the copy made is in `swipes` and `made` (false when one of `then` reached no
    // tank), so the run can make the same sequence and see the same game.
    bool exact = true;
    // How the level stood when the copy stopped; the win is counted when the level is done.
    Outcome outcome = Outcome::OPEN;
    double outcomeTime = 0;
    // A rollout read only for a win stopped, still open, once no tank could reach the road's end
    // any more: it will not be won, and nothing else about it is known.
    bool cut = false;
    // Game time when the yard settled after the last swipe.
    double settledTime = 0;
    int soldiersAlive = 0;
    int tanksAlive = 0;
    uint64_t frames = 0;
};

struct LookSettings {
    // Copies run at the same time; results never depend on it.
    int jobs = 2;
    // Game seconds a rollout plays on after the decision point.
    double horizon = 60.0;
    // Game seconds the yard may take to settle after a swipe.
    double settleLimit = 15.0;
    // Wall-clock seconds after which a copy is stopped: a guard against a hung game, not a limit
    // the search relies on.
    unsigned wallLimit = 600;
};

// Evaluates swipe sequences on copies of the run. At a decision point (between two frames) each
// job runs in a child process made by fork(): the child is the run as it stands, applies its
// swipes, simulates ahead, writes its result to a pipe and exits without touching any output of
// the run. The run itself is never changed, so deciding costs no determinism: the parent then
// makes the chosen swipes in the same frames the child made them and sees the same game.
class LookAhead {
public:
    LookAhead(Engine& engine, const YardWatch& watch, LookSettings settings)
        : engine_(engine), watch_(watch), settings_(settings) {}

    // Given what every job of a batch reported once its yard settled (before any rollout), the
    // jobs that follow from it.
    using FollowUp = std::function<std::vector<LookJob>(const std::vector<LookResult>& settled)>;

    // One result per job, in job order, then one per follow-up job. The follow-up jobs start as
    // soon as every job of the batch has settled, alongside the rollouts still going, so a search
    // waits for its slowest rollout once instead of once per batch.
    std::vector<LookResult> Run(const std::vector<LookJob>& jobs, const FollowUp& follow = {});

    const LookSettings& settings() const { return settings_; }
    uint64_t copies() const { return copies_; }
    uint64_t framesSimulated() const { return frames_; }
    // Wall-clock seconds spent waiting for copies.
    double wallSeconds() const { return wall_; }

private:
    Engine& engine_;
    const YardWatch& watch_;
    LookSettings settings_;
    uint64_t copies_ = 0;
    uint64_t frames_ = 0;
    double wall_ = 0;
};

// Runs a job on this process's engine as it stands; what a look-ahead child does. The watch
// must be the one the run used up to now. `settled` hears the result as it stands once the
// swipes have settled, before any rollout.
LookResult SimulateJob(Engine& engine, YardWatch watch, const LookJob& job, const LookSettings& settings,
                       const std::function<void(const LookResult&)>& settled = {});

// A compact key of the yard: parked tanks by place and facing, the others by state.
std::string YardKey(const LevelView& level);

}  // namespace yf::app

#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/LookAhead.h"
#include "sim/SimRunner.h"
#include "autoplay/Swipes.h"

namespace yf::app {

struct AutoplaySettings {
    enum class Mode { AUTOPLAY, SOLVE };
    Mode mode = Mode::AUTOPLAY;
    // Autoplay: levels to win before the run ends; 0 plays every template of the list once.
    int levels = 0;
    // The longest swipe sequence searched: autoplay, to get the next tank onto the road; solve,
    // to win the level.
    int maxSwipes = 4;
    // Sequences tried: per decision (autoplay) or in all (solve).
    int maxNodes = 400;
    LookSettings look;
    // A decision takes what the last one's copies already played out; off only to show that
    // this changes no choice.
    bool reuse = true;
    // A level that is not done this many seconds after it started ends the run.
    double secondsPerLevel = 240;
};

// A player that wins by looking ahead with the engine itself. Whenever the yard is ready (see
// YardWatch) and it has no plan, it tries on copies of the run (LookAhead): doing nothing, and
// every swipe of every parked tank, each followed by play without input to the level's end.
//   1. If any of these wins, the fastest win is taken (doing nothing first on a tie).
//   2. Else, of the swipes that put a tank onto the road, the one whose level goes best: still
//      open at the horizon rather than lost, then lost as late as possible, then the fewest
//      soldiers left, then the most tanks alive. With two or more such swipes each is judged
//      followed by the others, in turn as soon as the yard lets them go: the order in which tanks
//      join the road decides fights that no single tank wins, and a sequence that wins that way
//      is taken whole.
//   3. Else it searches breadth-first over longer sequences (yard states met before are skipped)
//      for the shortest that ends with a tank on the road, and takes the best as in 1 and 2.
// The plan is carried out swipe by swipe in the frames the copies made them, so the run sees
// what the copies saw; after a plan that wins it swipes no more in that level. In solve mode it instead searches, once the level is ready, for the
// shortest sequence that wins the level and plays it.
class Autoplayer : public SimPlayer {
public:
    explicit Autoplayer(AutoplaySettings settings) : settings_(std::move(settings)) {}

    void Begin(SimRunner& runner) override;
    void AfterFrame(SimRunner& runner, LazySnapshot& snapshot) override;
    void InputPhase(SimRunner& runner) override;
    std::optional<std::string> Finished() const override { return finished_; }
    std::optional<double> DefaultSeconds() const override { return std::nullopt; }
    bool Succeeded() const override { return finished_ == "won"; }
    void AddToSummary(nlohmann::ordered_json& summary) const override;
    // A swipe's press and release come in two frames.
    bool MayPressAndReleaseTogether(uint64_t) const override { return false; }

    struct SwipeRecord {
        double t = 0;
        std::string tank;
        std::string direction;
    };
    struct LevelRecord {
        int index = 0;
        std::string name;
        ObjectHandle level;
        bool started = false;
        double startTime = 0;
        int tanks = 0;
        int units = 0;
        bool done = false;
        bool won = false;
        double doneTime = 0;
        // No sequence within the limits got a tank onto the road.
        bool gaveUp = false;
        std::vector<SwipeRecord> swipes;
    };
    const std::vector<LevelRecord>& levels() const { return levels_; }

private:
    struct Choice {
        std::vector<SwipeMove> swipes;
        LookResult result;
        // The result is of these swipes followed by every other tank that could go onto the road.
        bool withOthers = false;
    };
    void Track(SimRunner& runner, const GameSnapshot& game);
    void Decide(SimRunner& runner, const GameSnapshot& game);
    // What doing nothing now gives, when the last decision's copies already played it out.
    std::optional<LookResult> DoingNothing(SimRunner& runner, const GameSnapshot& game);
    // The single swipes that put a tank onto the road, in job order.
    static std::vector<SwipeMove> Entries(const std::vector<LookJob>& jobs, const std::vector<LookResult>& results);
    // With two or more entries, one job per entry: it, then the others as soon as they can go.
    static std::vector<LookJob> ContinueJobs(const std::vector<SwipeMove>& entries);
    // Judges each first swipe onto the road by what follows when the other such swipes come
    // after it, from the results of ContinueJobs(entries).
    void Continue(const std::vector<SwipeMove>& entries, const std::vector<LookResult>& results,
                  std::optional<Choice>& win, std::optional<Choice>& open);
    void Solve(SimRunner& runner, const GameSnapshot& game);
    // Schedules the plan's next swipe for the next frame; false when the plan no longer fits.
    bool Schedule(SimRunner& runner, const GameSnapshot& game);
    std::string Where(SimRunner& runner) const;
    static std::string Describe(const std::vector<SwipeMove>& swipes);

    AutoplaySettings settings_;
    YardWatch watch_;
    std::unique_ptr<LookAhead> look_;
    std::optional<std::string> finished_;
    int target_ = 0;
    int wins_ = 0;
    int winsBefore_ = 0;

    bool startPressed_ = false;
    std::optional<std::string> pressStart_;
    std::deque<SwipeMove> plan_;
    struct Pending {
        SwipeMove move;
        SwipePoints points;
    };
    std::optional<Pending> swipe_;
    std::optional<Vector2> release_;
    // Nothing more to do in this level: the plan is to wait for its end.
    bool idle_ = false;
    // The look-ahead copy that made the plan being played and then no more input, while every
    // swipe of the plan goes in the frame the copy made it.
    struct Carried {
        ObjectHandle level;
        int levelsWon = 0;
        LookResult result;
    };
    std::optional<Carried> carried_;
    std::vector<LevelRecord> levels_;

    // Solve mode.
    bool solved_ = false;
    nlohmann::ordered_json solveSummary_;
};

}  // namespace yf::app

/*
 * Pins down when routines start, resume, stop and get freed, using components that record what
 * they see from inside their coroutines. A test starts a routine through its component, steps the
 * engine frame by frame and compares the recorded marks or the handle's state. Starting happens in
 * frame 0 before it is stepped, so the first step runs frame 0 itself and a one-frame wait ends in
 * the second step.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SceneTestContext.h"
#include "platform/engine/Routine.h"

namespace yf::test {
namespace {

// Logs the game time at each step of its routines.
class Timed : public Component {
    YF_COMPONENT(Timed)
public:
    std::vector<double> marks;
    // Leaves one mark at the start and one after each wait, so a finished run has times + 1 marks.
    // With times 0 it ends without suspending.
    Routine Waits(double seconds, int times) {
        marks.push_back(scene().time().time);
        for (int i = 0; i < times; ++i) {
            co_await WaitSeconds(seconds);
            marks.push_back(scene().time().time);
        }
    }
    // Marks before it waits, so three rounds leave three marks and the last wait adds none.
    Routine Frames(int times) {
        for (int i = 0; i < times; ++i) {
            marks.push_back(static_cast<double>(scene().time().frameCount));
            co_await NextFrame();
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // Must stay above timed, whose initializer uses it. Multiples of 0.25 are exact in binary, so
    // times can be compared without rounding trouble.
    SceneTestContext ctx{0.25f};  // a coarse frame makes the timing rules visible
    Timed& timed = ctx.Make("T").AddComponent<Timed>();
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitAtOnce) {
    timed.StartRoutine(timed.Waits(1.0, 1));
    EXPECT_EQ(timed.marks.size(), 1u);
}

TEST_F(RoutineTest, WaitSecondsResumesInTheFirstFrameAfterTheTimeHasPassed) {
    struct Case {
        double wait;
        double resumedAt;
    };
    // Frames are 0.25 s long and the routine starts in the frame at time 0.
    for (Case c : {Case{1.0, 1.0}, Case{0.3, 0.5}, Case{0.0, 0.25}, Case{-1.0, 0.25}}) {
        // A context of its own starts the clock at 0 for each case. A wait of 0.3 is not over in
        // the frame at 0.25 and resumes at 0.5, while 0 and -1 still suspend and resume one frame
        // later, at 0.25.
        SceneTestContext local{0.25f};
        auto& t = local.Make("T").AddComponent<Timed>();
        t.StartRoutine(t.Waits(c.wait, 1));
        local.StepFrames(8);
        ASSERT_EQ(t.marks.size(), 2u) << "wait " << c.wait;
        EXPECT_DOUBLE_EQ(t.marks[1], c.resumedAt) << "wait " << c.wait;
    }
}

TEST_F(RoutineTest, NextFrameWaitsExactlyOneFrame) {
    timed.StartRoutine(timed.Frames(3));
    // Two steps more than the marks need, so a surplus mark would show.
    ctx.StepFrames(5);
    EXPECT_EQ(timed.marks, (std::vector<double>{0, 1, 2}));
}

TEST_F(RoutineTest, StopAllEndsRoutinesWithoutRunningThemFurther) {
    RoutineHandle h = timed.StartRoutine(timed.Waits(0.25, 4));
    EXPECT_TRUE(h.IsRunning());
    // Runs frames 0 and 1, so one of the four waits has ended. The six frames stepped after the
    // stop would be enough for the other three marks.
    ctx.StepFrames(2);
    timed.StopAllRoutines();
    EXPECT_FALSE(h.IsRunning());
    size_t before = timed.marks.size();
    ctx.StepFrames(6);
    EXPECT_EQ(timed.marks.size(), before);
}

TEST_F(RoutineTest, RoutinesEndWithTheirComponent) {
    GameObject& owner = ctx.Make("Owner");
    auto& t = owner.AddComponent<Timed>();
    RoutineHandle h = t.StartRoutine(t.Waits(0.5, 3));
    ctx.scene().Destroy(owner);
    ctx.StepFrames(1);
    EXPECT_FALSE(h.IsRunning());
    // Counts the whole engine's routines; zero is right because the fixture's own component
    // started none here.
    EXPECT_EQ(ctx.engine.routines().runningCount(), 0u);
}

// A handle tells each state apart, also after its routine's frame was freed.
TEST_F(RoutineTest, HandlesReportWaitingDoneAndCancelled) {
    RoutineHandle ends = timed.StartRoutine(timed.Waits(0.25, 1));
    RoutineHandle stopped = timed.StartRoutine(timed.Waits(0.25, 4));
    RoutineHandle atOnce = timed.StartRoutine(timed.Waits(0.25, 0));
    GameObject& owner = ctx.Make("Owner");
    auto& other = owner.AddComponent<Timed>();
    RoutineHandle orphaned = other.StartRoutine(other.Waits(0.25, 4));
    EXPECT_EQ(ends.state(), RoutineState::Waiting);
    EXPECT_EQ(atOnce.state(), RoutineState::Done) << "no wait: done when Start returns";
    EXPECT_EQ(RoutineHandle().state(), RoutineState::Cancelled);

    stopped.Stop();
    ctx.scene().Destroy(owner);
    // Runs the frames at 0, 0.25 and 0.5, enough for the single wait of 0.25 to end but not for
    // the routines with four waits.
    ctx.StepFrames(3);
    EXPECT_EQ(ends.state(), RoutineState::Done);
    EXPECT_EQ(stopped.state(), RoutineState::Cancelled);
    EXPECT_EQ(orphaned.state(), RoutineState::Cancelled);
    stopped.Stop();
    ends.Stop();
    EXPECT_EQ(ends.state(), RoutineState::Done) << "stopping an ended routine changes nothing";
    EXPECT_FALSE(ends.IsRunning());
}

// Its routines hold a token in their frames (a parameter lives as long as the frame), so a test
// sees when a frame is freed.
class Holder : public Component {
    YF_COMPONENT(Holder)
public:
    RoutineHandle self;
    Routine Holds([[maybe_unused]] std::shared_ptr<int> token, double seconds) { co_await WaitSeconds(seconds); }
    Routine StopsItself([[maybe_unused]] std::shared_ptr<int> token) {
        // Starting runs the body up to its first wait at once, before the caller has stored the
        // returned handle in self. This wait gives it time to do so; without it, Stop would act on
        // an empty handle.
        co_await NextFrame();
        self.Stop();
        // Stop does not leave the function: the body runs on to this wait and is not resumed from
        // it.
        co_await NextFrame();
    }
};

// However a routine ends, its frame is freed by the end of that frame.
TEST_F(RoutineTest, AnEndedRoutinesFrameIsFreedByTheEndOfTheFrame) {
    auto& h = ctx.Make("H").AddComponent<Holder>();
    GameObject& owner = ctx.Make("Owner");
    auto& doomed = owner.AddComponent<Holder>();
    auto token = [] { return std::make_shared<int>(0); };
    std::shared_ptr<int> done = token(), stopped = token(), orphaned = token(), selfStopped = token(),
                         waiting = token();
    // The weak pointers must be taken before the tokens are moved away. After the moves the
    // coroutine frames hold the sole strong references, so a weak pointer expires when its frame
    // is freed.
    std::weak_ptr<int> doneFrame = done, stoppedFrame = stopped, orphanedFrame = orphaned,
                       selfStoppedFrame = selfStopped, waitingFrame = waiting;
    h.StartRoutine(h.Holds(std::move(done), 0.5));
    RoutineHandle stop = h.StartRoutine(h.Holds(std::move(stopped), 10));
    doomed.StartRoutine(doomed.Holds(std::move(orphaned), 10));
    h.self = h.StartRoutine(h.StopsItself(std::move(selfStopped)));
    h.StartRoutine(h.Holds(std::move(waiting), 10));

    stop.Stop();
    EXPECT_TRUE(stoppedFrame.expired()) << "stopped from outside any routine: at once";
    ctx.scene().Destroy(owner);
    // Frame 0: the destroyed owner's routine goes, but the one-frame wait of the self-stopping
    // routine is not over yet.
    ctx.StepFrames(1);
    EXPECT_TRUE(orphanedFrame.expired()) << "its owner went";
    EXPECT_FALSE(selfStoppedFrame.expired());
    ctx.StepFrames(1);
    EXPECT_TRUE(selfStoppedFrame.expired()) << "stopped while it ran";
    EXPECT_FALSE(doneFrame.expired());
    // Frame 2, at time 0.5, is where the half-second wait ends. The routine still waiting for 10 s
    // is the one counted below.
    ctx.StepFrames(1);
    EXPECT_TRUE(doneFrame.expired()) << "ran to its end, in a frame where nothing else ended";
    EXPECT_FALSE(waitingFrame.expired());
    EXPECT_EQ(ctx.engine.routines().runningCount(), 1u);
}

// A routine asking about itself is running.
class SelfAware : public Component {
    YF_COMPONENT(SelfAware)
public:
    RoutineHandle self;
    std::vector<RoutineState> seen;
    Routine Look() {
        // Puts the question into a later frame, when self has been assigned.
        co_await NextFrame();
        seen.push_back(self.state());
    }
};

TEST_F(RoutineTest, ARoutineSeesItselfRunning) {
    auto& s = ctx.Make("S").AddComponent<SelfAware>();
    s.self = s.StartRoutine(s.Look());
    ctx.StepFrames(2);
    EXPECT_EQ(s.seen, std::vector<RoutineState>{RoutineState::Running});
    EXPECT_EQ(s.self.state(), RoutineState::Done);
}

TEST(RoutineTiming, FiveHundredthsAtTheDefaultFrameRateResumeTwelveFramesLater) {
    SceneTestContext ctx;  // 1/240 s; started in frame 0, resumed in frame 12 (time 0.05)
    auto& t = ctx.Make("T").AddComponent<Timed>();
    t.StartRoutine(t.Waits(0.05, 1));
    // Steps frames 0 to 11, the last at about 0.046 s; the thirteenth step is frame 12. Since 0.05
    // s is a whole number of frames, a rounding error in the time could shift the resume by one
    // frame, which the two counts would reveal.
    ctx.StepFrames(12);
    EXPECT_EQ(t.marks.size(), 1u);
    ctx.StepFrames(1);
    EXPECT_EQ(t.marks.size(), 2u);
}

}  // namespace
}  // namespace yf::test

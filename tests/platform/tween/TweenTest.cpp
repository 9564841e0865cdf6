/*
 * Plays tweens and sequences through a SceneTestContext and compares positions, callbacks and live
 * state with values worked out by hand. A test builds its tweens, advances the engine by seconds
 * with Step or by frames with StepFrames, then reads transforms, captured variables or the
 * fixture's log. The frame length is part of the expectations: a frame of 0.25 s or more exposes
 * order and overshoot within one step, while 0.03 s puts item ends between frames. Setters and
 * callbacks capture locals by reference, so these must live as long as the tweens are stepped.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "SceneTestContext.h"
#include "platform/math/Mathf.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace yf::test {
namespace {

// A quarter is exact in binary, so sums of frames meet times such as 0.5, 1 and 2 without
// rounding.
constexpr float kCoarse = 0.25f;  // a coarse frame makes the timeline rules visible

float Angle(Quaternion a, Quaternion b) { return Quaternion::Angle(a, b); }
// How far apart two rotations are as unit 4-vectors, q and -q being the same rotation.
float Miss(Quaternion a, Quaternion b) {
    // For equal rotations d is near zero when the signs agree and s when they are opposite, so the
    // smaller of the two is the real distance.
    Vector4 d = a.AsVector4() - b.AsVector4(), s = a.AsVector4() + b.AsVector4();
    auto sqr = [](Vector4 v) { return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w; };
    // For small angles this is about half the angle in radians, so a limit of 1e-3 allows roughly
    // 0.11 degrees.
    return std::sqrt(std::min(sqr(d), sqr(s)));
}

class TweenTest : public ::testing::Test {
protected:
    // The default serves tests that use this fixture directly, and a derived fixture can pass
    // another frame length.
    explicit TweenTest(float dt = kCoarse) : ctx(dt) {}
    // The text is copied into the callback, but the log is reached through the fixture, which must
    // outlive the tween.
    TweenCallback Log(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    SceneTestContext ctx;
    std::vector<std::string> log;
};

// ---- tween kinds, ease, start values, frame timing ----

TEST_F(TweenTest, EachKindIsHalfwayAtHalfTimeAndAtItsEndWhenDone) {
    struct Case {
        const char* name;
        std::function<Tween(Transform&, float&)> make;
        // Distance from where the tween should be at `progress` of its way.
        std::function<float(Transform&, float value, float progress)> miss;
    };
    // The child starts with zero local values, so in the world it stands at {10, 0, 0} turned by
    // 90 degrees. Rotate therefore runs from 90 to 180 and should be at 135 halfway.
    const Quaternion worldStart = Quaternion::Euler(0, 90, 0);
    const Case cases[] = {
        {"Move", [](Transform& t, float&) { return tween::Move(t, {10, 0, 4}, 1); },
         [](Transform& t, float, float p) { return Vector3::Distance(t.position(), {10, 0, 4 * p}); }},
        {"LocalMove", [](Transform& t, float&) { return tween::LocalMove(t, {0, 0, 4}, 1); },
         [](Transform& t, float, float p) { return Vector3::Distance(t.localPosition(), {0, 0, 4 * p}); }},
        {"Rotate", [](Transform& t, float&) { return tween::Rotate(t, Quaternion::Euler(0, 180, 0), 1); },
         [](Transform& t, float, float p) { return Miss(t.rotation(), Quaternion::Euler(0, 90 + 90 * p, 0)); }},
        {"LocalRotate", [](Transform& t, float&) { return tween::LocalRotate(t, {0, 90, 0}, 1); },
         [](Transform& t, float, float p) { return Miss(t.localRotation(), Quaternion::Euler(0, 90 * p, 0)); }},
        {"To",
         [](Transform& t, float& v) {
             return tween::To(t.gameObject().scene().tweens(), [&v] { return v; }, [&v](float x) { v = x; }, 8, 1);
         },
         [](Transform&, float v, float p) { return std::fabs(v - 8 * p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A context of its own keeps the tweens and objects of one case out of the next.
        SceneTestContext local(kCoarse);
        // A turned parent makes world and local values differ.
        GameObject& parent = local.Make("Parent");
        parent.transform().SetPosition({10, 0, 0});
        parent.transform().SetRotation(worldStart);
        GameObject& object = local.Make("Object", &parent);
        float value = 0;
        int completed = 0;
        // With a linear ease, the share of time passed equals the share of the way, which is what
        // miss expects as progress.
        Tween t = c.make(object.transform(), value).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
        local.Step(0.5);
        EXPECT_LT(c.miss(object.transform(), value, 0.5f), 1e-3f);
        EXPECT_EQ(completed, 0);
        EXPECT_TRUE(t.IsActive());
        local.Step(0.5);
        EXPECT_LT(c.miss(object.transform(), value, 1.0f), 1e-3f);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive());
        // One more second shows that a finished tween does not complete again.
        local.Step(1);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, LocalRotateTakesTheShortestWay) {
    GameObject& o = ctx.Make("O");
    // From 350 to 10 the short way is 20 degrees, with 0 at its middle. Interpolating the plain
    // numbers would give 180 there.
    o.transform().SetLocalEulerAngles({0, 350, 0});
    tween::LocalRotate(o.transform(), {0, 10, 0}, 1).SetEase(Ease::Linear);
    ctx.Step(0.5);
    EXPECT_LT(Miss(o.transform().localRotation(), Quaternion::identity()), 1e-4f) << "through 0, not 180";
}

TEST_F(TweenTest, WithoutAnEaseTheCurveIsOutQuad) {
    float v = 0;
    tween::To(ctx.engine.tweens(), [&] { return v; }, [&](float x) { v = x; }, 1, 1);
    ctx.Step(0.5);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, where a linear curve would give 0.5.
    EXPECT_FLOAT_EQ(v, 0.75f);
}

TEST_F(TweenTest, StartValuesAreReadWhenTheTweenStartsPlaying) {
    GameObject& o = ctx.Make("O");
    tween::Move(o.transform(), {4, 0, 0}, 1).SetEase(Ease::Linear);
    o.transform().SetPosition({0, 0, 2});  // moved after the tween was made, before it runs
    ctx.Step(0.5);
    // The way runs from {0, 0, 2} to {4, 0, 0}, with {2, 0, 1} in the middle. A start value read
    // when the tween was made would give {2, 0, 0}.
    EXPECT_LT(Vector3::Distance(o.transform().position(), {2, 0, 1}), 1e-5f);
}

// Makes a linear tween of `value` from 0 to 1 over one second in its first Update.
class MakesATween : public Component {
    YF_COMPONENT(MakesATween)
public:
    float value = 0;
    void Update() override {
        // Without the flag, a new tween would be made in every Update, each driving the same
        // value.
        if (!made) tween::To(scene().tweens(), [this] { return value; }, [this](float v) { value = v; }, 1, 1).SetEase(Ease::Linear);
        made = true;
    }
    bool made = false;
};

TEST_F(TweenTest, MadeBeforeTheTweenPhaseItAdvancesAFullFrameInThatFrame) {
    auto& maker = ctx.Make("M").AddComponent<MakesATween>();
    ctx.StepFrames(1);
    // Update comes before the tween phase, so the new tween already gets this frame's full 0.25 s.
    EXPECT_FLOAT_EQ(maker.value, kCoarse);
}

TEST_F(TweenTest, MadeInsideATweenCallbackItStartsInTheNextFrame) {
    float first = 0, second = 0;
    // The duration is one frame, so the completion runs, and makes the second tween, while the
    // manager is still in its update.
    tween::To(ctx.engine.tweens(), [&] { return first; }, [&](float v) { first = v; }, 1, kCoarse).OnComplete([&] {
        tween::To(ctx.engine.tweens(), [&] { return second; }, [&](float v) { second = v; }, 1, 1).SetEase(Ease::Linear);
    });
    ctx.StepFrames(1);
    EXPECT_EQ(first, 1.0f);
    // The second tween gets nothing from the frame that made it, not even a remainder. The next
    // frame gives it a full 0.25 s.
    EXPECT_EQ(second, 0.0f);
    ctx.StepFrames(1);
    EXPECT_FLOAT_EQ(second, kCoarse);
}

TEST_F(TweenTest, ZeroDurationCompletesInTheFrameItStarts) {
    GameObject& o = ctx.Make("O");
    // Endless loops of zero length would never get past this moment, so a zero duration has to
    // complete once whatever the loop count.
    Tween t = tween::Move(o.transform(), {3, 0, 0}, 0).SetLoops(-1).OnComplete(Log("done"));
    ctx.StepFrames(1);
    EXPECT_EQ(o.transform().position(), Vector3(3, 0, 0));
    EXPECT_EQ(log, std::vector<std::string>{"done"});
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CallbacksOfAnySizeRunAndAnEmptyStdFunctionIsNoCallback) {
    GameObject& o = ctx.Make("O");
    std::array<double, 16> big{};  // too big to keep inline
    big[15] = 2;
    double seen = 0;
    tween::Move(o.transform(), {1, 0, 0}, 0).OnComplete([big, &seen] { seen = big[15]; });
    // Calling an empty std::function throws std::bad_function_call, so it has to be recognised and
    // skipped at completion.
    Tween empty = tween::Move(o.transform(), {2, 0, 0}, 0.25f).OnComplete(std::function<void()>{});
    ctx.StepFrames(2);
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(empty.IsActive());
}

// ---- loops ----

TEST_F(TweenTest, LoopsRestartOrYoyoAndCompleteOnceAfterTheLast) {
    struct Case {
        int loops;
        LoopType type;
        // Seconds since the start. One loop takes one second, so the whole part is the number of
        // finished loops.
        double at;
        float expected;
        bool done;
    };
    // Yoyo plays odd loops backwards, counting from 0: at 1.25 s it is a quarter into loop 1, so
    // the value is 1 - 0.25 = 0.75. Three yoyo loops end on a forward run and so at 1, while two
    // end at 0.
    const Case cases[] = {
        {2, LoopType::Restart, 1.5, 0.5f, false}, {2, LoopType::Restart, 2.0, 1.0f, true},
        {2, LoopType::Yoyo, 1.25, 0.75f, false},  {2, LoopType::Yoyo, 2.0, 0.0f, true},
        {3, LoopType::Yoyo, 3.0, 1.0f, true},     {-1, LoopType::Restart, 10.25, 0.25f, false},
        {-1, LoopType::Yoyo, 11.25, 0.75f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo at " : " restart at ") << c.at);
        SceneTestContext local(kCoarse);
        float v = 0;
        int completed = 0;
        tween::To(local.engine.tweens(), [&] { return v; }, [&](float x) { v = x; }, 1, 1)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completed; });
        local.Step(c.at);
        EXPECT_FLOAT_EQ(v, c.expected);
        EXPECT_EQ(completed, c.done ? 1 : 0);
        local.Step(5);
        // Five more seconds add no second completion to a finite tween, and an endless one never
        // completes.
        EXPECT_EQ(completed, c.loops > 0 ? 1 : 0);
    }
}

TEST(TweenLoops, YoyoOfTwoLoopsEndsExactlyWhereItStarted) {
    SceneTestContext ctx;  // 1/240 s frames: the end does not fall on a frame boundary
    GameObject& flag = ctx.Make("Flag");
    const Vector3 start{0.3f, 1.7f, -2.9f};
    flag.transform().SetLocalPosition(start);
    tween::LocalMove(flag.transform(), {-1, 0.5f, 0}, 0.75f).SetLoops(2, LoopType::Yoyo);
    ctx.Step(0.75);
    // The frame may lie slightly off the turning point, hence the tolerance. The default OutQuad
    // is nearly flat there, which keeps the error small.
    EXPECT_LT(Vector3::Distance(flag.transform().localPosition(), {-1, 0.5f, 0}), 1e-3f);
    ctx.Step(0.8);
    // Exact equality holds if the final value is the recorded start itself. One computed back from
    // the far end could differ in the last bits.
    EXPECT_EQ(flag.transform().localPosition(), start);
}

// ---- sequences ----

class SequenceTest : public TweenTest {
protected:
    SequenceTest() : TweenTest(0.03f) {}  // frames that fall between the items' ends
};

TEST_F(SequenceTest, DriveSequenceOvershootsBumpsAndSettles) {
    // The tank drive: half a unit past the sensor distance s, then back 1.5 units.
    for (float s : {3.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "s = " << s);
        SceneTestContext local(0.03f);
        GameObject& tank = local.Make("Tank");
        const Vector3 p{1, 0, 2}, d{0, 0, 1};
        // For s = 3 the z values are 5.5 and then 4, and for s = 0 they are 2.5 and 1. The way
        // back is 1.5 units at 10 per second, so it takes 0.15 s.
        const Vector3 first = p + d * (s + 0.5f), second = p + d * (s - 1);
        std::vector<std::string> events;
        Vector3 atBump;
        Sequence seq = tween::NewSequence(local.engine.tweens());
        seq.Append(tween::Move(tank.transform(), first, s / 15).SetEase(Ease::Linear).OnComplete([&] {
            events.push_back("bump");
            // The position is recorded inside the callback because the same frame goes on into the
            // second move, which hides the exact end of the first.
            atBump = tank.transform().position();
        }));
        seq.Append(tween::Move(tank.transform(), second, Vector3::Distance(first, second) / 10).SetEase(Ease::OutCirc));
        seq.OnComplete([&] { events.push_back("done"); });

        // The frame that crosses the first end completes it and carries the rest into the second.
        int crossing = static_cast<int>(s / 15 / 0.03f) + 1;
        local.StepFrames(crossing);
        EXPECT_EQ(events, std::vector<std::string>{"bump"});
        EXPECT_EQ(atBump, first) << "the bump sees the first move's end";
        // For s = 3 the first move takes 0.2 s, so 7 frames reach 0.21 s and leave 0.01 s for the
        // second. For s = 0 the first move takes no time, and one frame leaves its whole 0.03 s.
        double intoSecond = crossing * static_cast<double>(0.03f) - s / 15;
        Vector3 expected = first + (second - first) * Evaluate(Ease::OutCirc, static_cast<float>(intoSecond / 0.15));
        EXPECT_LT(Vector3::Distance(tank.transform().position(), expected), 1e-4f);

        local.Step(0.15);
        EXPECT_EQ(events, (std::vector<std::string>{"bump", "done"}));
        EXPECT_EQ(tank.transform().position(), second);
        EXPECT_FALSE(seq.IsActive());
    }
}

TEST_F(TweenTest, SequenceItemsHappenInTimeOrderWithinOneLargeStep) {
    GameObject& o = ctx.Make("O");
    GameObject& other = ctx.Make("Other");
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    seq.Append(tween::Move(o.transform(), {1, 0, 0}, 1).OnComplete(Log("long")));
    seq.Join(tween::Move(other.transform(), {1, 0, 0}, 0.5f).OnComplete(Log("joined")));
    seq.AppendInterval(0.5f);
    seq.AppendCallback(Log("callback"));
    seq.OnComplete(Log("sequence"));
    // One frame of 5 s covers the whole timeline of 1.5 s, so the log shows the order inside a
    // single update: ends at 0.5 and 1, the callback at 1.5, then the sequence.
    ctx.engine.SetFrameDuration(5);
    ctx.StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"joined", "long", "callback", "sequence"}));
}

TEST_F(TweenTest, SequenceItemsFireAtTheirPlacesOnTheTimeline) {
    GameObject& o = ctx.Make("O");
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    std::vector<std::pair<std::string, uint64_t>> at;  // event and the frame it happened in
    // The text pointer is copied, while the list and the context are captured by reference, so a
    // mark notes the frame in which it runs.
    auto mark = [&](const char* what) { return [&, what] { at.push_back({what, ctx.engine.frameCount()}); }; };
    seq.Append(tween::Move(o.transform(), {1, 0, 0}, 1).OnComplete(mark("long")));
    seq.Join(tween::LocalRotate(o.transform(), {0, 90, 0}, 0.5f).OnComplete(mark("joined")));
    seq.AppendInterval(0.5f);
    seq.AppendCallback(mark("callback"));
    seq.OnComplete(mark("sequence"));
    ctx.Step(2);
    // Frame n (from 0) takes the timeline to (n + 1) * 0.25 s.
    using E = std::pair<std::string, uint64_t>;
    // The joined turn ends at 0.5 s, which is frame 1, the move at 1 s in frame 3, and the
    // callback at 1.5 s in frame 5. The sequence ends in that same frame, after its last item.
    EXPECT_EQ(at, (std::vector<E>{{"joined", 1}, {"long", 3}, {"callback", 5}, {"sequence", 5}}));
}

TEST_F(TweenTest, TweenJoinedIntoAPlayingSequenceEndsAtItsPlace) {
    // The joined move starts with the value tween at 0 and ends at `length`; its completion sees
    // the value there (10 per second), also in a step that began before it was joined.
    struct Case {
        const char* name;
        bool fromSetter;  // joined by the value tween's setter in the second frame, or between frames
        float length;
    };
    for (const Case c : {Case{"between frames", false, 0.3f}, Case{"from inside a step", true, 0.7f}}) {
        SCOPED_TRACE(c.name);
        SceneTestContext local(kCoarse);
        GameObject& other = local.Make("Other");
        Sequence seq = tween::NewSequence(local.engine.tweens());
        // The -1 would remain if the joined move never completed.
        float value = 0, seen = -1;
        int sets = 0;
        auto join = [&] {
            seq.Join(tween::Move(other.transform(), {1, 0, 0}, c.length).OnComplete([&] { seen = value; }));
        };
        seq.Append(tween::To(local.engine.tweens(), [&] { return value; }, [&](float x) {
            value = x;
            // The second set happens in the step from 0.25 to 0.5 s, so the sequence gains an item
            // while it is being advanced.
            if (++sets == 2 && c.fromSetter) join();
        }, 10, 1).SetEase(Ease::Linear));
        local.StepFrames(1);
        if (!c.fromSetter) join();
        local.StepFrames(2);
        // With a length of 0.7 the end falls in the step from 0.5 to 0.75 s. The completion must
        // see 7, not the 7.5 at the end of that step, so the timeline has to stop at the item's
        // end first.
        EXPECT_NEAR(seen, 10 * c.length, 1e-4f);
    }
}

TEST_F(TweenTest, TweenAppendedToARunningTimerPlaysAtItsPlace) {
    GameObject& o = ctx.Make("O");
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    seq.AppendInterval(1).OnComplete(Log("done"));
    ctx.StepFrames(2);  // the timer is running, nothing on its timeline yet
    // The move is placed from 1 to 2 s, behind the interval. The completion set earlier must now
    // wait for the new end.
    seq.Append(tween::Move(o.transform(), {4, 0, 0}, 1).SetEase(Ease::Linear));
    ctx.StepFrames(3);  // 1.25 s: a quarter into the move
    EXPECT_LT(Vector3::Distance(o.transform().position(), {1, 0, 0}), 1e-4f);
    EXPECT_TRUE(log.empty());
    ctx.StepFrames(3);
    EXPECT_EQ(o.transform().position(), Vector3(4, 0, 0));
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}

TEST_F(TweenTest, ValueTweenLinkedAfterJoiningASequenceKillsItWithItsOwner) {
    GameObject& mover = ctx.Make("Mover");
    GameObject& owner = ctx.Make("Owner");
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    seq.Append(tween::Move(mover.transform(), {4, 0, 0}, 1));
    Tween value = tween::To(ctx.engine.tweens(), [] { return 0.0f; }, [](float) {}, 1, 1);
    seq.Append(value);
    // The link is set when the tween already belongs to the sequence, so the sequence has to
    // honour links made after Append too. Its own turn would come at 1 s.
    value.SetLink(owner);
    ctx.StepFrames(1);
    Vector3 at = mover.transform().position();
    ctx.scene().Destroy(owner);  // its tween has not started yet
    ctx.Step(1);
    EXPECT_EQ(mover.transform().position(), at);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, AppendedTweenStartsWhereThePreviousOneEnded) {
    GameObject& o = ctx.Make("O");
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    seq.Append(tween::Move(o.transform(), {10, 0, 0}, 1).SetEase(Ease::Linear));
    seq.Append(tween::Move(o.transform(), {10, 10, 0}, 1).SetEase(Ease::Linear));
    ctx.Step(1.5);
    // The second move reads its start at {10, 0, 0}, where the first ended, so x stays 10. A start
    // read when it was made would give x = 5 here.
    EXPECT_LT(Vector3::Distance(o.transform().position(), {10, 5, 0}), 1e-4f);
}

TEST_F(TweenTest, AppendedTweenNoLongerRunsOnItsOwn) {
    GameObject& o = ctx.Make("O");
    Tween move = tween::Move(o.transform(), {8, 0, 0}, 1).SetEase(Ease::Linear);
    ctx.StepFrames(1);  // it has begun by itself
    Vector3 before = o.transform().position();
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    // The move has reached x = 2 by itself. Its place is now from 1 to 2 s on the timeline, and
    // until then it must not be advanced.
    seq.AppendInterval(1).Append(move);
    EXPECT_EQ(ctx.engine.tweens().activeCount(), 1u) << "it counts with its sequence";
    ctx.Step(1);
    EXPECT_EQ(o.transform().position(), before) << "it waits for the timeline";
    ctx.Step(0.5);
    // It reads its start again at x = 2, so half of the remaining way leads to x = 5.
    EXPECT_LT(Vector3::Distance(o.transform().position(), before + (Vector3(8, 0, 0) - before) * 0.5f), 1e-4f);
}

TEST(SequenceTiming, AnIntervalWithACompletionActsAsATimer) {
    SceneTestContext ctx;  // 1/240 s: 1.5 s is 360 frames
    int fired = 0;
    tween::NewSequence(ctx.engine.tweens()).AppendInterval(1.5f).OnComplete([&] { ++fired; });
    // Checking frames 359 and 360 pins the end to one frame. If the summed frame times fell short
    // of 1.5 by rounding, the timer would fire one frame late.
    ctx.StepFrames(359);
    EXPECT_EQ(fired, 0);
    ctx.StepFrames(1);
    EXPECT_EQ(fired, 1);
    ctx.StepFrames(400);
    EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, SequenceLoopsReplayTheTimeline) {
    GameObject& o = ctx.Make("O");
    const Vector3 start{0.1f, 0.2f, 0.3f};
    o.transform().SetPosition(start);
    int callbacks = 0, completed = 0;
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    // The callback sits at 1 s, exactly where the yoyo turns. It belongs to the end of the first
    // run and the start of the second, but must fire once.
    seq.Append(tween::Move(o.transform(), {1, 2, 3}, 1).SetEase(Ease::Linear)).AppendCallback([&] { ++callbacks; });
    seq.SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
    ctx.Step(1.5);
    // At 1.5 s the sequence is half a second into its way back, so the object is halfway again.
    EXPECT_LT(Vector3::Distance(o.transform().position(), Vector3::Lerp(start, {1, 2, 3}, 0.5f)), 1e-4f);
    ctx.Step(1);
    EXPECT_EQ(o.transform().position(), start) << "an even yoyo ends exactly at the start";
    EXPECT_EQ(callbacks, 1) << "the turning point counts once";
    EXPECT_EQ(completed, 1);
}

// ---- kill ----

TEST_F(SequenceTest, KilledSequenceRunsNothingFurther) {
    GameObject& tank = ctx.Make("Tank");
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    seq.Append(tween::Move(tank.transform(), {0, 0, 4.5f}, 0.3f).SetEase(Ease::Linear).OnComplete(Log("bump")));
    seq.Append(tween::Move(tank.transform(), {0, 0, 3}, 0.15f).SetEase(Ease::OutCirc));
    seq.OnComplete(Log("done"));
    // Half of the first move has been played, so neither completion is due yet.
    ctx.Step(0.15);
    seq.Kill();
    Vector3 at = tank.transform().position();
    ctx.Step(1);
    EXPECT_EQ(tank.transform().position(), at);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(ctx.engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, KillFromInsideTheSequencesOwnCallbackStopsTheRestOfTheStep) {
    enum class From { TweenCompletion, Callback };
    for (From from : {From::TweenCompletion, From::Callback}) {
        // The step is far longer than the timeline, so whatever stays undone was stopped by the
        // kill and not by lack of time.
        SceneTestContext local(10);  // one step would run the whole sequence
        GameObject& o = local.Make("O");
        std::vector<std::string> events;
        Sequence seq = tween::NewSequence(local.engine.tweens());
        // The sequence is captured by reference and killed while it is being advanced, so the
        // update must check after a callback whether it may go on.
        auto killer = [&seq, &events] {
            events.push_back("kill");
            seq.Kill();
        };
        Tween first = tween::Move(o.transform(), {1, 0, 0}, 1);
        if (from == From::TweenCompletion) first.OnComplete(killer);
        seq.Append(first);
        if (from == From::Callback) seq.AppendCallback(killer);
        seq.AppendCallback([&] { events.push_back("later callback"); });
        seq.Append(tween::Move(o.transform(), {5, 0, 0}, 1));
        seq.OnComplete([&] { events.push_back("complete"); });
        local.StepFrames(2);
        EXPECT_EQ(events, std::vector<std::string>{"kill"});
        // The first move keeps its end value, and the second, which would lead to x = 5, never
        // begins.
        EXPECT_EQ(o.transform().position(), Vector3(1, 0, 0));
    }
}

TEST_F(TweenTest, KillStopsATweenWhereItIsAndKillingOneInASequenceKillsTheSequence) {
    GameObject& o = ctx.Make("O");
    Tween alone = tween::Move(o.transform(), {4, 0, 0}, 1).OnComplete(Log("alone"));
    // The two tweens change position and rotation of the same object, so they do not overwrite
    // each other.
    Tween inside = tween::LocalRotate(o.transform(), {0, 90, 0}, 1);
    Sequence seq = tween::NewSequence(ctx.engine.tweens()).Append(inside).OnComplete(Log("sequence"));
    ctx.StepFrames(1);
    Vector3 at = o.transform().position();
    alone.Kill();
    // Killing a single item ends the whole sequence, and its completion must not run.
    inside.Kill();
    EXPECT_FALSE(seq.IsActive());
    ctx.Step(2);
    EXPECT_EQ(o.transform().position(), at);
    EXPECT_TRUE(log.empty());
}

// ---- lifetime ----

// Records where its object stood when it was destroyed.
class PositionAtDestroy : public Component {
    YF_COMPONENT(PositionAtDestroy)
public:
    // Must be set before the object is destroyed, since OnDestroy writes through it without a
    // check.
    Vector3* out = nullptr;
    void OnDestroy() override { *out = transform().position(); }
};

TEST_F(TweenTest, TweenOnADestroyedTargetIsKilledWithoutTouchingIt) {
    GameObject& o = ctx.Make("O");
    // A place the tween never reaches, so an OnDestroy that did not run would show.
    Vector3 atDestroy{-1, -1, -1};
    o.AddComponent<PositionAtDestroy>().out = &atDestroy;
    Tween t = tween::Move(o.transform(), {4, 0, 0}, 1).OnComplete(Log("done"));
    ctx.StepFrames(1);
    Vector3 before = o.transform().position();
    // The tween has to be dropped in the next frame before it moves the object again, so OnDestroy
    // sees the same place as before.
    ctx.scene().Destroy(o);
    ctx.StepFrames(1);
    EXPECT_EQ(atDestroy, before) << "the frame of the destruction moved it";
    EXPECT_FALSE(t.IsActive());
    ctx.Step(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, SequenceWithADestroyedTargetIsKilledWhole) {
    GameObject& mover = ctx.Make("Mover");
    GameObject& doomed = ctx.Make("Doomed");
    // The doomed object's move would begin at 1 s. The sequence must die without waiting for that
    // point, so the running move of the other object stops as well.
    Sequence seq = tween::NewSequence(ctx.engine.tweens());
    seq.Append(tween::Move(mover.transform(), {4, 0, 0}, 1).OnComplete(Log("first")));
    seq.AppendCallback(Log("callback"));
    seq.Append(tween::Move(doomed.transform(), {0, 4, 0}, 1));
    seq.OnComplete(Log("sequence"));
    ctx.StepFrames(1);
    Vector3 at = mover.transform().position();
    ctx.scene().Destroy(doomed);  // its tween has not even started
    ctx.Step(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(mover.transform().position(), at);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, LinkedValueTweenDiesWithItsOwner) {
    GameObject& owner = ctx.Make("Owner");
    int sets = 0;
    // A value tween has no target object to watch, so the link is what ties its life to the owner.
    tween::To(ctx.engine.tweens(), [] { return 0.0f; }, [&](float) { ++sets; }, 1, 1).SetLink(owner);
    ctx.StepFrames(1);
    ctx.scene().Destroy(owner);
    // The count is taken after Destroy but before the next frame, so a single later set would be
    // noticed.
    int before = sets;
    ctx.Step(2);
    EXPECT_EQ(sets, before);
}

TEST_F(TweenTest, LoadingASceneKillsEverything) {
    ctx.engine.AddScene("Empty", [](Scene&) {});
    GameObject& o = ctx.Make("O");
    int callbacks = 0;
    tween::Move(o.transform(), {1, 0, 0}, 1).OnComplete([&] { ++callbacks; });
    tween::NewSequence(ctx.engine.tweens()).AppendInterval(1).OnComplete([&] { ++callbacks; });
    tween::To(ctx.engine.tweens(), [] { return 0.0f; }, [](float) {}, 1, 1);
    // The sequence counts as one, and its interval adds nothing.
    EXPECT_EQ(ctx.engine.tweens().activeCount(), 3u);
    ctx.engine.LoadSceneNow(0);
    EXPECT_EQ(ctx.engine.tweens().activeCount(), 0u);
    ctx.Step(2);
    // Two seconds would have completed both the move and the timer, so loading drops them without
    // running their callbacks.
    EXPECT_EQ(callbacks, 0);
}

// ---- shake ----

TEST_F(TweenTest, ShakeSwingsWithinItsStrengthAboutItsAxisAndEndsExactlyWhereItStarted) {
    struct Case {
        Vector3 strength;
        bool fadeOut;
        ShakeRandomness mode;
        int loops;
    };
    const Case cases[] = {
        {{5, 0, 0}, true, ShakeRandomness::Harmonic, 1},
        {{0, 0, 5}, false, ShakeRandomness::Full, 1},
        {{0, 0, 5}, true, ShakeRandomness::Full, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength.x << "," << c.strength.z << " loops " << c.loops);
        SceneTestContext local;
        GameObject& tank = local.Make("Tank");
        const Quaternion start = Quaternion::Euler(3, 91, 0);
        tank.transform().SetLocalRotation(start);
        tween::ShakeRotation(tank.transform(), 0.4f, c.strength, 10, 90, c.fadeOut, c.mode).SetLoops(c.loops);
        float widest = 0;
        // At 1/240 s, one loop of 0.4 s takes 96 frames. Stopping one frame early keeps the final
        // return to the start out of the measured swing.
        for (int frame = 0; frame < 96 * c.loops - 1; ++frame) {
            local.StepFrames(1);
            // Multiplying by the inverse start from the left gives the turn in the tank's own
            // axes, although the start itself is tilted and turned.
            Quaternion offset = Quaternion::Inverse(start) * tank.transform().localRotation();
            widest = std::max(widest, Angle(start, tank.transform().localRotation()));
            // Turning about one local axis leaves the other two components at zero.
            if (c.strength.x == 0) {
                EXPECT_NEAR(offset.x, 0, 1e-5f);
            }
            if (c.strength.z == 0) {
                EXPECT_NEAR(offset.z, 0, 1e-5f);
            }
            EXPECT_NEAR(offset.y, 0, 1e-5f);
        }
        // More than 1 degree proves that it shakes at all. The upper limit is the strength of 5
        // plus a little for rounding.
        EXPECT_GT(widest, 1.0f);
        EXPECT_LE(widest, 5.01f);
        local.Step(0.5);
        EXPECT_EQ(tank.transform().localRotation(), start);
    }
}

TEST(TweenShake, IsRepeatableFromTheEngineSeed) {
    auto run = [](uint64_t seed) {
        // A new context per run, seeded before the shake is made, gives equal seeds the same
        // sequence of random numbers.
        SceneTestContext ctx;
        ctx.engine.random().SetSeed(seed);
        GameObject& tank = ctx.Make("Tank");
        tween::ShakeRotation(tank.transform(), 0.4f, {5, 0, 5}, 10, 90, true, ShakeRandomness::Full);
        std::vector<float> trace;
        // 90 frames are 0.375 s, so the trace ends while the shake of 0.4 s is still running.
        for (int i = 0; i < 90; ++i) {
            ctx.StepFrames(1);
            trace.push_back(tank.transform().localRotation().x);
        }
        return trace;
    };
    EXPECT_EQ(run(7), run(7));
    // A shake that ignored the seed would pass the check for equal runs but fail this one.
    EXPECT_NE(run(7), run(8));
}

}  // namespace
}  // namespace yf::test

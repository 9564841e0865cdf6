#include <functional>

#include "PathFixtures.h"
#include "platform/path/PathProjector.h"

namespace yf::test {
namespace {

// A bend: along +z, then round towards +x.
class PathProjectorTest : public ::testing::Test {
protected:
    SceneTestContext ctx;
    Path& path = MakePath(ctx, {{0, 0, 0}, {0, 0, 10}, {4, 0, 16}, {12, 0, 18}, {20, 0, 18}});
    GameObject& tank = ctx.Make("Tank");
    GameObject& target = ctx.Make("Target");
    PathProjector& projector = tank.AddComponent<PathProjector>();

    void SetUp() override {
        projector.SetPath(path);
        projector.SetTarget(target.handle());
    }
    // The nearest of many path points, as a check that does not use projection.
    float NearestSampleDistance(Vector3 q) const {
        float best = 1e30f;
        for (int i = 0; i <= 10000; ++i) best = std::min(best, Vector3::Distance(path.EvaluatePosition(i / 10000.0), q));
        return best;
    }
};

TEST_F(PathProjectorTest, KeepsTheTargetOnTheNearestPointTurnedAlongThePath) {
    for (Vector3 at : {Vector3{-3, 1, 4}, Vector3{6, 0, 12}, Vector3{15, 0, 25}, Vector3{25, 0, 18}, Vector3{1, 0, -5}}) {
        tank.transform().SetPosition(at);
        ctx.StepFrames(1);
        double p = projector.percent();
        EXPECT_NEAR(p, path.Project(at), 1e-7);
        ExpectNear(target.transform().position(), path.EvaluatePosition(p), 1e-5f);
        EXPECT_LE(Vector3::Distance(target.transform().position(), at), NearestSampleDistance(at) + 1e-4f);
        EXPECT_NEAR(Quaternion::Angle(target.transform().rotation(), path.EvaluateRotation(p)), 0, 0.05f);
    }
}

TEST_F(PathProjectorTest, AppliesPositionAndRotationBySettings) {
    const struct {
        bool position, rotation;
    } cases[] = {{true, false}, {false, true}, {false, false}};
    const Vector3 at{6, 0, 12};
    for (auto c : cases) {
        target.transform().SetPosition({50, 50, 50});
        target.transform().SetRotation(Quaternion::identity());
        projector.applyPosition = c.position;
        projector.applyRotation = c.rotation;
        tank.transform().SetPosition(at);
        ctx.StepFrames(1);
        double p = path.Project(at);
        EXPECT_EQ(target.transform().position() == Vector3(50, 50, 50), !c.position);
        EXPECT_EQ(target.transform().rotation() == Quaternion::identity(), !c.rotation);
        EXPECT_NEAR(projector.percent(), p, 1e-7) << "projects either way";
    }

    // Rotation turned on while a standing tank's answer is kept: the turn is made then.
    projector.applyPosition = true;
    projector.applyRotation = false;
    tank.transform().SetPosition({15, 0, 25});
    ctx.StepFrames(4);
    projector.applyRotation = true;
    ctx.StepFrames(1);
    EXPECT_EQ(target.transform().rotation(), path.EvaluateRotation(projector.percent()));
    EXPECT_EQ(target.transform().position(), path.EvaluatePosition(projector.percent()));
}

TEST_F(PathProjectorTest, TracksAMovingObjectFrameByFrame) {
    // A tank driving along beside the road, as in the game: every answer is the previous one's hint.
    for (int frame = 0; frame <= 240; ++frame) {
        double along = frame / 240.0;
        Vector3 at = path.EvaluatePosition(along) + path.EvaluateRotation(along) * Vector3{1.5f, 0.5f, 0};
        tank.transform().SetPosition(at);
        ctx.StepFrames(1);
        ASSERT_NEAR(projector.percent(), path.Project(at), 1e-7) << "frame " << frame;
    }
}

TEST_F(PathProjectorTest, StandingStillKeepsTheAnswerUntilThePathChanges) {
    // The projector keeps its answer while nothing it reads changes; whatever changes under a
    // standing object must still reach the target, to the bit of a fresh projection.
    GameObject& parent = ctx.Make("Yard");
    path.transform().SetParent(&parent.transform());
    const Vector3 at{6, 0, 12};
    tank.transform().SetPosition(at);
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"points replaced", [&] { path.SetPoints({{0, 0, 0}, {0, 0, 9}, {5, 0, 15}, {12, 0, 17}}); }},
        {"path moved", [&] { path.transform().SetLocalPosition({1, 0, 0}); }},
        {"path turned", [&] { path.transform().SetLocalRotation(Quaternion::Euler({0, 10, 0})); }},
        {"path's parent moved", [&] { parent.transform().SetPosition({0, 0, 2}); }},
        {"path's parent scaled", [&] { parent.transform().SetLocalScale({1.5f, 1.5f, 1.5f}); }},
    };
    for (const auto& c : changes) {
        ctx.StepFrames(3);  // settled: the answer is its own hint
        c.change();
        const double hint = projector.percent();
        ctx.StepFrames(1);
        const double expected = path.Project(at, hint);
        EXPECT_EQ(projector.percent(), expected) << c.what;
        EXPECT_EQ(target.transform().position(), path.EvaluatePosition(expected)) << c.what;
        EXPECT_EQ(target.transform().rotation(), path.EvaluateRotation(expected)) << c.what;
    }
}

TEST_F(PathProjectorTest, AnswersKeptWhileStandingFollowEveryChangeOfTheRoad) {
    // A standing object keeps its answer and a few before it. A road given again makes the next
    // projection unhinted, as one before a change of the road was: only a fresh one will do.
    const std::vector<Vector3> other = {{0, 0, 0}, {0, 0, 9}, {5, 0, 15}, {12, 0, 17}};
    const Vector3 at{6, 0, 12};
    tank.transform().SetPosition(at);
    bool hinted = false;
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"first", [] {}},
        {"standing", [] {}},
        {"road replaced", [&] { path.SetPoints(other); }},
        {"road given again", [&] { projector.SetPath(path), hinted = false; }},
        {"road moved", [&] { path.transform().SetPosition({0.5f, 0, 0}); }},
        {"road given again after the move", [&] { projector.SetPath(path), hinted = false; }},
        {"standing again", [] {}},
    };
    for (const auto& s : steps) {
        s.change();
        const double hint = projector.percent();
        ctx.StepFrames(1);
        const double expected = hinted ? path.Project(at, hint) : path.Project(at);
        hinted = true;
        EXPECT_EQ(projector.percent(), expected) << s.what;
        EXPECT_EQ(target.transform().position(), path.EvaluatePosition(expected)) << s.what;
        EXPECT_EQ(target.transform().rotation(), path.EvaluateRotation(expected)) << s.what;
    }
}

TEST_F(PathProjectorTest, WithoutPathOrTargetDoesNothing) {
    tank.transform().SetPosition({6, 0, 12});
    target.transform().SetPosition({50, 50, 50});
    projector.SetTarget({});
    ctx.StepFrames(2);
    EXPECT_EQ(projector.percent(), 0);

    projector.SetTarget(target.handle());
    projector.SetPath({});
    ctx.StepFrames(2);
    EXPECT_EQ(target.transform().position(), Vector3(50, 50, 50));

    projector.SetPath(path);
    ctx.scene().Destroy(target);
    ctx.StepFrames(2);  // the target is gone after the first frame
    EXPECT_FALSE(projector.target().IsAlive());
}

}  // namespace
}  // namespace yf::test

/*
 * Checks how a PathFollower places its object on a path by percent or by distance, shifted by a
 * sideways and upward offset. The object moves as part of the setter calls, and once more in Start
 * if settings gave it a path; frames after that leave it alone. Most expectations are read off one
 * straight 20-unit road, where percent times 20 is the x position and a positive sideways offset
 * lowers z.
 */
#include "PathFixtures.h"
#include "platform/path/PathFollower.h"

namespace yf::test {
namespace {

// A straight road along world +x, 20 units: its right vector is world -z, its up world +y.
class PathFollowerTest : public ::testing::Test {
protected:
    SceneTestContext ctx;
    Path& path = MakePath(ctx, {{0, 0, 0}, {20, 0, 0}});
    GameObject& tank = ctx.Make("Tank");
    PathFollower& follower = tank.AddComponent<PathFollower>();

    Vector3 position() const { return tank.transform().position(); }
    Vector3 facing() const { return tank.transform().forward(); }
};

TEST_F(PathFollowerTest, PlacesAtPercentOrDistanceWithOffsetAndClamps) {
    follower.SetPath(path);
    // Worked through for the sideways case: percent 0.5 of 20 units gives x = 10, 2 to the right
    // gives z = -2 because right is world -z, and 1 up gives y = 1. Distances turn into percents
    // the same way, 15 / 20 = 0.75, and anything outside the road ends at 0 or 1.
    const struct {
        const char* name;
        double percent;  // < 0: use distance instead
        float distance;
        Vector2 offset;
        Vector3 position;
        double expectedPercent;
    } cases[] = {
        {"percent", 0.25, 0, {0, 0}, {5, 0, 0}, 0.25},
        {"distance", -1, 15, {0, 0}, {15, 0, 0}, 0.75},
        {"offset sideways along the right vector and up", 0.5, 0, {2, 1}, {10, 1, -2}, 0.5},
        {"percent above 1", 1.5, 0, {0, 0}, {20, 0, 0}, 1},
        {"distance before the start", -1, -3, {0, 0}, {0, 0, 0}, 0},
        {"distance past the end", -1, 25, {0, 0}, {20, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        // From the second case on the object is already placed, so this call moves it at the old
        // percent first; only the position after the next call counts.
        follower.SetOffset(c.offset);
        if (c.percent >= 0)
            follower.SetPercent(c.percent);
        else
            follower.SetDistance(c.distance);
        ExpectNear(position(), c.position, 1e-4f, c.name);
        EXPECT_NEAR(follower.percent(), c.expectedPercent, 1e-6) << c.name;
        EXPECT_NEAR(follower.distance(), 20 * c.expectedPercent, 1e-4f) << c.name;
        ExpectNear(facing(), Vector3::right(), 1e-5f, c.name);
    }
}

TEST_F(PathFollowerTest, SettingTheOffsetAloneMovesAPlacedObject) {
    follower.SetPath(path);
    follower.SetPercent(0.5);
    // No percent or distance is set after this, so the offset call has to place the object itself:
    // -3 along world -z is z = 3.
    follower.SetOffset({-3, 0});
    ExpectNear(position(), {10, 0, 3}, 1e-4f);
}

TEST_F(PathFollowerTest, FaceBackwardTurnsTheObjectButNotTheOffset) {
    follower.faceBackward = true;
    follower.SetPath(path);
    follower.SetOffset({2, 0});
    follower.SetPercent(0.5);
    ExpectNear(facing(), Vector3::left(), 1e-5f);
    // The object now looks along -x, but the offset still uses the path's right vector. Measured
    // from the object's own right it would come out at z = 2.
    ExpectNear(position(), {10, 0, -2}, 1e-4f);

    follower.applyRotation = false;
    // Turned away from the path by hand, so that a rotation written by the next call would show.
    tank.transform().SetRotation(Quaternion::identity());
    follower.SetPercent(0.6);
    ExpectNear(facing(), Vector3::forward(), 1e-6f, "rotation left alone");
}

TEST_F(PathFollowerTest, FollowersAtOneDistanceEachKeepTheirOwnOffset) {
    // A row of soldiers: one distance, one after another, each with its own offset; the second
    // takes the path's frame the first made, and a path moved in between still reaches either.
    GameObject& other = ctx.Make("Other");
    PathFollower& second = other.AddComponent<PathFollower>();
    follower.SetPath(path);
    second.SetPath(path);
    follower.SetOffset({1, 0});
    second.SetOffset({-1, 0.5f});
    const struct {
        const char* what;
        Vector3 firstAt, secondAt;  // the path's position as each one is placed
    } cases[] = {
        {"the path standing", {0, 0, 5}, {0, 0, 5}},
        {"the path moved before the first", {3, 0, 5}, {3, 0, 5}},
        {"the path moved between them", {3, 0, 5}, {0, 0, 5}},
    };
    for (const auto& c : cases) {
        // The distance stays 7 throughout, so a setter given an unchanged value must still place
        // the object again when the path has moved. In the last case the second follower has to
        // land at x = 7 and not at 10, where the path stood for the first.
        path.transform().SetPosition(c.firstAt);
        follower.SetDistance(7);
        path.transform().SetPosition(c.secondAt);
        second.SetDistance(7);
        ExpectNear(position(), c.firstAt + Vector3{7, 0, -1}, 1e-4f, c.what);
        ExpectNear(other.transform().position(), c.secondAt + Vector3{7, 0.5f, 1}, 1e-4f, c.what);
        ExpectNear(other.transform().forward(), Vector3::right(), 1e-5f, c.what);
    }
}

TEST_F(PathFollowerTest, SwitchedOffItPlacesNothing) {
    follower.SetPath(path);
    follower.SetPercent(0.5);
    follower.follow = false;
    follower.SetPercent(0.9);
    follower.SetOffset({1, 1});
    ctx.StepFrames(3);
    ExpectNear(position(), {10, 0, 0}, 1e-4f);
    EXPECT_NEAR(follower.percent(), 0.9, 1e-9) << "the percent still changes";
}

TEST_F(PathFollowerTest, NeverPinsItsObjectBetweenCalls) {
    follower.SetPath(path);
    follower.SetPercent(0.5);
    ctx.StepFrames(1);  // Start has run
    tank.transform().SetPosition({3, 7, 3});  // thrown about by physics
    ctx.StepFrames(5);
    ExpectNear(position(), {3, 7, 3}, 1e-6f);
}

TEST_F(PathFollowerTest, WithoutAPositionPathOffsetAndStartLeaveTheObjectWhereItStands) {
    // A soldier: handed a path and an offset first, placed only once it walks.
    tank.transform().SetPosition({18, 0, 4});
    follower.SetPath(path);
    follower.SetOffset({1, 0});
    ctx.StepFrames(2);
    ExpectNear(position(), {18, 0, 4}, 1e-6f);
    follower.SetDistance(19);
    // The first placement picks up the offset given earlier: 19 along the road and 1 to the right,
    // so z goes to -1 whatever z the object stood at.
    ExpectNear(position(), {19, 0, -1}, 1e-4f);
}

TEST_F(PathFollowerTest, SettingsWithAPathPlaceTheObjectInStart) {
    GameObject& soldier = ctx.Make("Soldier");
    auto owned = std::make_unique<PathFollower>();
    SettingsWriter settings;
    settings.path = path.handle();
    settings.percent = 0.25f;
    // Settings go in before the component is attached and woken. The percent can be read straight
    // after Awake, but the object moves to 0.25 * 20 = 5 only when the first frame runs Start.
    owned->Reflect(settings);
    PathFollower& fromContent = static_cast<PathFollower&>(soldier.Attach(std::move(owned)));
    ctx.scene().AwakeTree(soldier);
    EXPECT_NEAR(fromContent.percent(), 0.25, 1e-7);
    ExpectNear(soldier.transform().position(), Vector3::zero(), 1e-6f, "not before Start");
    ctx.StepFrames(1);
    ExpectNear(soldier.transform().position(), {5, 0, 0}, 1e-4f);
}

TEST_F(PathFollowerTest, AMissingPathPlacesNothing) {
    tank.transform().SetPosition({1, 2, 3});
    follower.SetDistance(5);
    follower.SetPercent(0.5);
    ExpectNear(position(), {1, 2, 3}, 1e-6f);
    // Without a path the distance reads 0, while the percent is remembered: 0.5 becomes x = 10 as
    // soon as a path is set.
    EXPECT_EQ(follower.distance(), 0);
    follower.SetPath(path);
    ExpectNear(position(), {10, 0, 0}, 1e-4f, "the percent it was given applies once it has a path");
}

}  // namespace
}  // namespace yf::test

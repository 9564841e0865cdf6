/*
 * Checks Path itself: the curve through its control points, its length, its percent and distance
 * measures, the pose it gives and the projection of a point back to a percent. Answers are
 * compared with simple geometry or with a second way of reaching them, such as a fine scan for
 * projection. Several tests ask, change a point, a transform or a parent, and ask again, because a
 * result kept from before must not outlive what it was made from. The last ones use paths that are
 * very long, too short or hold bad numbers.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "PathFixtures.h"

namespace yf::test {
namespace {

constexpr float kPi = 3.14159265358979f;

// Nearest percent by scanning the path finely, then bisecting the sign of the distance's
// derivative around the best sample (the distance itself is too flat there to resolve in floats).
double BruteForceProject(const Path& path, Vector3 q) {
    const int n = 20000;
    int best = 0;
    double bestDistance = 1e300;
    for (int i = 0; i <= n; ++i) {
        // Only a strictly smaller distance replaces the best, so of two equally near samples the
        // earlier one wins. That is why a projection may rightly differ from this answer on a tie.
        double d = (path.EvaluatePosition(double(i) / n) - q).sqrMagnitude();
        if (d < bestDistance) bestDistance = d, best = i;
    }
    // Negative while the distance still shrinks as the percent grows, so the nearest point lies
    // further on; positive once it has been passed.
    auto slope = [&](double p) { return Vector3::Dot(path.EvaluateDirection(p), path.EvaluatePosition(p) - q); };
    // The window reaches one sample to each side, at most 2 / 20000 = 1e-4 of the path, and is cut
    // off at the ends.
    double lo = std::max(0, best - 1) / double(n), hi = std::min(n, best + 1) / double(n);
    // At an end the slope need not cross zero. If the distance already grows from the start, or
    // still shrinks at the end, the end itself is the answer; otherwise the minimum lies inside
    // the first or last step and the bisection finds it.
    if (best == 0 && slope(0) >= 0) return 0;
    if (best == n && slope(1) <= 0) return 1;
    for (int i = 0; i < 60; ++i) {
        double mid = 0.5 * (lo + hi);
        (slope(mid) < 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

float DistanceTo(const Path& path, double percent, Vector3 q) { return Vector3::Distance(path.EvaluatePosition(percent), q); }

struct LengthCase {
    const char* name;
    std::vector<Vector3> points;
    float length;
    float tolerance;
};

std::vector<Vector3> Arc(float radius, float degrees, int count) {
    std::vector<Vector3> p;
    for (int i = 0; i < count; ++i) {
        // Both ends of the arc are included, so count points leave count - 1 gaps, and count must
        // be at least 2. Arc(20, 90, 31) puts a point every 3 degrees.
        float a = degrees * kPi / 180.0f * i / (count - 1);
        p.push_back({radius * std::cos(a), 0, radius * std::sin(a)});
    }
    return p;
}

TEST(Path, LengthOfStraightAndCurvedPaths) {
    // The coarse half circle tells a curve from straight pieces: its 8 chords add up to about
    // 31.21, while the arc is 31.42, so joining the points by lines would miss the tolerance of
    // 0.05. The diagonal has sides 3, 4 and 12, hence 13.
    const LengthCase cases[] = {
        {"two points", {{0, 0, 0}, {0, 0, 10}}, 10, 1e-5f},
        {"uneven collinear points stay straight", {{0, 0, 0}, {0, 0, 1}, {0, 0, 7}, {0, 0, 10}}, 10, 1e-4f},
        {"diagonal in 3D", {{1, 1, 1}, {4, 5, 13}}, 13, 1e-5f},
        {"repeated points are dropped", {{0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 10}}, 10, 1e-4f},
        {"quarter circle of radius 20", Arc(20, 90, 31), 20 * kPi / 2, 0.01f},
        {"half circle, coarse points", Arc(10, 180, 9), 10 * kPi, 0.05f},
    };
    for (const auto& c : cases) {
        SceneTestContext ctx;
        Path& path = MakePath(ctx, c.points);
        EXPECT_NEAR(path.length(), c.length, c.tolerance) << c.name;
    }
}

TEST(Path, CurvePassesThroughEveryControlPoint) {
    // Uneven spacing and a hairpin, where a careless spline overshoots or loops.
    std::vector<Vector3> points = {{0, 0, 0}, {0, 0, 1}, {0, 0, 9}, {1, 0, 10}, {2, 0, 9}, {2, 0, 0.5f}, {8, 2, 0}};
    SceneTestContext ctx;
    Path& path = MakePath(ctx, points);
    for (int i = 0; i < path.pointCount(); ++i) {
        Vector3 p = path.GetPointPosition(i);
        // Projecting the control point finds the percent nearest to it. If the curve passed the
        // point by, the position there would be off by the size of the miss.
        ExpectNear(path.EvaluatePosition(path.Project(p)), p, 1e-4f, "point " + std::to_string(i));
    }
    ExpectNear(path.EvaluatePosition(0), points.front(), 1e-6f, "start");
    ExpectNear(path.EvaluatePosition(1), points.back(), 1e-5f, "end");
}

TEST(Path, PercentIsProportionalToLength) {
    SceneTestContext ctx;
    Path& path = MakePath(ctx, MeanderPoints());
    const float length = path.length();
    const int n = 2000;
    double total = 0, worst = 0;
    for (int i = 0; i < n; ++i) {
        double step = Vector3::Distance(path.EvaluatePosition(double(i) / n), path.EvaluatePosition(double(i + 1) / n));
        total += step;
        // An even step is length / n, so step * n / length is 1 and worst holds the largest
        // relative error of any single step. The total alone would not show long steps making up
        // for short ones.
        worst = std::max(worst, std::abs(step * n / length - 1));
    }
    EXPECT_NEAR(total, length, length * 1e-4);
    EXPECT_LT(worst, 1e-3) << "equal steps of percent are equal steps of length";

    const struct {
        float distance;
        double percent;
    } clamped[] = {{-5, 0}, {0, 0}, {length / 4, 0.25}, {length, 1}, {length + 5, 1}};
    for (auto c : clamped) {
        EXPECT_NEAR(path.PercentAtDistance(c.distance), c.percent, 1e-6) << c.distance;
        ExpectNear(path.PositionAtDistance(c.distance), path.EvaluatePosition(c.percent), 1e-4f);
    }
    EXPECT_NEAR(path.DistanceAtPercent(0.3), 0.3f * length, 1e-3f);
    EXPECT_EQ(path.DistanceAtPercent(-1), 0);
    EXPECT_NEAR(path.DistanceAtPercent(2), length, 1e-4f);
}

TEST(Path, DirectionIsTheUnitTangentAndRotationLooksAlongIt) {
    SceneTestContext ctx;
    Path& path = MakePath(ctx, {{0, 0, 0}, {0, 1, 4}, {3, 1, 6}, {6, 0, 5}, {7, 0, 1}});
    for (double p : {0.0, 0.013, 0.5, 0.77, 1.0}) {
        // The secant spans 1e-4 of the path around p. At the ends it becomes one-sided, from 0 to
        // 5e-5 at the start, so it never asks beyond the path.
        double a = std::max(0.0, p - 5e-5), b = std::min(1.0, p + 5e-5);
        Vector3 secant = (path.EvaluatePosition(b) - path.EvaluatePosition(a)).normalized();
        Vector3 d = path.EvaluateDirection(p);
        EXPECT_NEAR(d.magnitude(), 1, 1e-5f);
        ExpectNear(d, secant, 2e-3f, "percent " + std::to_string(p));
        ExpectNear(path.EvaluateRotation(p) * Vector3::forward(), d, 1e-4f);
    }
}

TEST(Path, PoseAtOnceIsThePositionAndRotationToTheBit) {
    // Followers and projectors take both at once; it must be exactly what the two give apart, on a
    // moved, turned and scaled path, at its ends, beyond them, and on a path of no length.
    SceneTestContext ctx;
    GameObject& level = ctx.Make("Level");
    level.transform().SetPosition({3, 1, -2});
    level.transform().SetRotation(Quaternion::Euler(0, 35, 0));
    level.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    Path& path = MakePath(ctx, MeanderPoints(40), &level);
    // A single point makes a path of no length, which has no tangent to take a rotation from, yet
    // both ways of asking must still agree.
    Path& empty = MakePath(ctx, {{1, 2, 3}});
    for (const Path* p : {&path, &empty}) {
        for (double percent : {-0.5, 0.0, 1e-9, 0.123456789, 0.5, 0.999, 1.0, 2.0, std::nan("")}) {
            Vector3 position;
            Quaternion rotation;
            p->EvaluatePose(percent, position, rotation);
            EXPECT_EQ(position, p->EvaluatePosition(percent)) << percent;
            EXPECT_EQ(rotation, p->EvaluateRotation(percent)) << percent;
        }
    }
}

TEST(Path, AKeptFrameFollowsEveryChangeOfWhatItWasMadeFrom) {
    // The frame asked for last, at a percent or a distance, is kept; whatever it was made from
    // that changes must give the frame a fresh evaluation gives, to the bit.
    SceneTestContext ctx;
    GameObject& yard = ctx.Make("Yard");
    Path& path = MakePath(ctx, MeanderPoints(40), &yard);
    // Multiplied on the right of the path's rotation, the half turn goes about the path's own up
    // vector, so a backward frame on a sloping road keeps its up.
    const Quaternion turn = Quaternion::AngleAxis(180.0f, Vector3::up());
    double percent = 0.3;
    float distance = 12.5f;
    bool backward = true;
    // Each change moves on from the last, so that it is one however often it is made.
    int turns = 0;
    // The table runs twice, and turns counts on through both passes: the yaws are 10 and -60 in
    // the first, 30 and -120 in the second, so no pass sets an angle that is already there. The
    // points likewise switch from 40 to 30 and back. The percent and distance move by tiny
    // amounts, so a kept frame may be reused only for exactly the same input.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"another percent and distance", [&] { percent += 1e-7, distance += 1e-5f; }},
        {"the other facing", [&] { backward = !backward; }},
        {"points replaced", [&] { path.SetPoints(MeanderPoints(path.pointCount() == 40 ? 30 : 40)); }},
        {"path moved", [&] { path.transform().SetLocalPosition(path.transform().localPosition() + Vector3{1, 0, 0}); }},
        {"path's parent moved", [&] { yard.transform().SetPosition(yard.transform().position() + Vector3{0, 0, 2}); }},
        {"path turned", [&] { path.transform().SetLocalRotation(Quaternion::Euler({0, 10.0f * ++turns, 0})); }},
        {"path's parent turned", [&] { yard.transform().SetLocalRotation(Quaternion::Euler({0, -30.0f * ++turns, 0})); }},
        {"path's parent scaled", [&] { yard.transform().SetLocalScale(yard.transform().localScale() * 1.25f); }},
    };
    for (bool byDistance : {false, true}) {
        for (const auto& c : changes) {
            const std::string what = std::string(c.what) + (byDistance ? ", at a distance" : ", at a percent");
            auto frame = [&]() -> const Path::Frame& {
                return byDistance ? path.EvaluateFrameAtDistance(distance, backward) : path.EvaluateFrame(percent, backward);
            };
            // Asked for only so that the path has a frame to keep before the change; the next call
            // must notice that it is out of date.
            frame();
            c.change();
            // The reference is read after the percent and pose calls below, so those must leave
            // the frame it refers to as it is.
            const Path::Frame& f = frame();
            const double at = byDistance ? path.PercentAtDistance(distance) : percent;
            Vector3 position;
            Quaternion rotation;
            path.EvaluatePose(at, position, rotation);
            EXPECT_EQ(f.percent, at) << what;
            EXPECT_EQ(f.position, position) << what;
            EXPECT_EQ(f.rotation, rotation) << what;
            EXPECT_EQ(f.right, rotation * Vector3::right()) << what;
            EXPECT_EQ(f.up, rotation * Vector3::up()) << what;
            EXPECT_EQ(f.facing, backward ? rotation * turn : rotation) << what;
        }
    }
}

TEST(Path, ProjectionMatchesBruteForceWithAndWithoutHint) {
    SceneTestContext ctx;
    Path& path = MakePath(ctx, MeanderPoints());
    // The fixed seed gives the same points on each run. Their x range goes past both ends of the
    // road, which spans 0 to 218.9, so clamped answers are tested as well.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> x(-10, 230), y(-3, 3), z(-18, 18), jitter(-0.02f, 0.02f), any(0, 1);
    int ties = 0;
    for (int i = 0; i < 300; ++i) {
        Vector3 q{x(rng), y(rng), z(rng)};
        double expected = BruteForceProject(path, q);
        double unhinted = path.Project(q);
        // The jitter can push this hint below 0 or above 1 when the expected answer lies at an
        // end, so hints outside the range must work too.
        double nearHint = path.Project(q, expected + jitter(rng));
        double farHint = path.Project(q, any(rng));
        for (double got : {unhinted, nearHint, farHint}) {
            if (std::abs(got - expected) < 1e-4) continue;
            // Two parts of the road equally near: either answer is right.
            ASSERT_NEAR(DistanceTo(path, got, q), DistanceTo(path, expected, q), 2e-5f)
                << "point " << q.x << "," << q.y << "," << q.z << " got " << got << " expected " << expected;
            // Counts answers, not points, so one point can add up to three. The limit keeps a
            // search that often lands elsewhere from passing as a run of ties.
            ++ties;
        }
        EXPECT_NEAR(nearHint, unhinted, 1e-4);
    }
    EXPECT_LT(ties, 5);
}

TEST(Path, ProjectionBeyondTheEndsClampsToThem) {
    SceneTestContext ctx;
    Path& path = MakePath(ctx, {{0, 0, 0}, {0, 0, 5}, {3, 0, 10}});
    EXPECT_EQ(path.Project({0, 0, -4}), 0);
    // The hint points to the far end of the road; it may speed up the search but must not change
    // the answer.
    EXPECT_EQ(path.Project({0.5f, 3, -1}, 0.9), 0);
    EXPECT_EQ(path.Project({6, 0, 15}), 1);
}

TEST(Path, FollowsItsObjectThroughMovesRotationAndUniformScale) {
    SceneTestContext ctx;
    GameObject& level = ctx.Make("Level");
    std::vector<Vector3> points = {{0, 0, 0}, {0, 0, 5}, {3, 0, 9}, {8, 0, 10}};
    Path& path = MakePath(ctx, points, &level);
    // Read while the parent is still unmoved, so these world values equal the local ones. Asking
    // now also means the path has answered once before its parent changes.
    const float localLength = path.length();
    const Vector3 localMid = path.EvaluatePosition(0.4);

    level.transform().SetPosition({100, 2, 50});
    level.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    level.transform().SetLocalScale({2, 2, 2});
    for (int i = 0; i < path.pointCount(); ++i)
        ExpectNear(path.GetPointPosition(i), level.transform().TransformPoint(points[i]), 1e-4f);
    ExpectNear(path.EvaluatePosition(0.4), level.transform().TransformPoint(localMid), 1e-3f);
    EXPECT_NEAR(path.length(), 2 * localLength, 1e-3f);
    ExpectNear(path.EvaluateDirection(0), Vector3::right(), 1e-5f, "local +z turned by 90 degrees");
    // The road is flat, so a point straight above it projects back to the same spot, and uniform
    // scale changes the length but not the percent.
    EXPECT_NEAR(path.Project(path.EvaluatePosition(0.4) + Vector3::up()), 0.4, 1e-5);

    // The turn and scale stay, so only the shift differs from the last answers.
    level.transform().SetPosition({0, 0, 0});
    ExpectNear(path.EvaluatePosition(0.4), level.transform().TransformPoint(localMid), 1e-4f, "moves again");
}

TEST(Path, FollowsEveryShiftOfAnUnturnedChain) {
    // On a chain that only shifts, the path keeps the shifts it read; every later shift of the
    // path, of an ancestor, or a new parent must still move every answer.
    SceneTestContext ctx;
    GameObject& world = ctx.Make("World");
    GameObject& level = ctx.Make("Level", &world);
    GameObject& other = ctx.Make("Other");
    other.transform().SetPosition({-40, 0, 7});
    Path& path = MakePath(ctx, {{0, 0, 0}, {0, 0, 5}, {3, 0, 9}, {8, 0, 10}}, &level);
    const Vector3 start = path.GetPointPosition(0);
    const Vector3 mid = path.EvaluatePosition(0.4);
    struct Shift {
        const char* what;
        std::function<void()> apply;
        Vector3 by;
    };
    Vector3 total;
    // The steps build on each other. After the first three the total is (10, 3, -6). Taking the
    // new parent keeps the path's local (0, 0, -6), so the old ancestors' (10, 3, 0) goes out and
    // (-40, 0, 7) comes in, which leaves (-40, 0, 1).
    for (const Shift& shift : std::vector<Shift>{
             {"ancestor", [&] { world.transform().SetLocalPosition({10, 0, 0}); }, {10, 0, 0}},
             {"parent", [&] { level.transform().SetLocalPosition({0, 3, 0}); }, {0, 3, 0}},
             {"path", [&] { path.transform().SetLocalPosition({0, 0, -6}); }, {0, 0, -6}},
             {"new parent", [&] { path.transform().SetParent(&other.transform(), false); },
              Vector3{-40, 0, 7} - Vector3{10, 3, 0}},
         }) {
        shift.apply();
        total += shift.by;
        ExpectNear(path.GetPointPosition(0), start + total, 1e-4f, shift.what);
        ExpectNear(path.EvaluatePosition(0.4), mid + total, 1e-4f, shift.what);
        EXPECT_NEAR(path.Project(mid + total + Vector3::up(), 0.1), 0.4, 1e-5) << shift.what;
    }
}

TEST(Path, AStraightRoadTurnsWithItsObjectAndParent) {
    // Every point of a straight road has the same tangent, so its rotation is made once; turning
    // the road's object or its parent must still turn every answer.
    SceneTestContext ctx;
    GameObject& level = ctx.Make("Level");
    Path& path = MakePath(ctx, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, &level);
    struct Turn {
        const char* what;
        Transform* turned;
        float yaw;
        Vector3 direction;
    };
    // The yaws add up along the chain: the object's 90 degrees gives +x, the parent's 90 on top
    // makes 180 and gives -z, and setting the object back to 0 leaves the parent's 90, so +x
    // again.
    for (const Turn& turn : std::vector<Turn>{{"unturned", nullptr, 0, Vector3::forward()},
                                              {"object", &path.transform(), 90, Vector3::right()},
                                              {"parent", &level.transform(), 90, Vector3::back()},
                                              {"object back", &path.transform(), 0, Vector3::right()}}) {
        if (turn.turned) turn.turned->SetLocalRotation(Quaternion::Euler(0, turn.yaw, 0));
        // The middle point sits at 0.5, so these two percents fall on different pieces of the
        // road.
        for (double percent : {0.2, 0.7}) {
            Vector3 position;
            Quaternion rotation;
            path.EvaluatePose(percent, position, rotation);
            ExpectNear(rotation * Vector3::forward(), turn.direction, 1e-5f, turn.what);
            EXPECT_EQ(path.EvaluateRotation(percent), rotation) << turn.what;
        }
    }
}

TEST(Path, PointsWrittenThroughSettingsRebuildTheCurve) {
    SceneTestContext ctx;
    GameObject& road = ctx.Make("Road");
    auto owned = std::make_unique<Path>();
    SettingsWriter settings;
    settings.points = {{0, 0, 0}, {0, 0, 10}};
    owned->Reflect(settings);
    Path& path = static_cast<Path&>(road.Attach(std::move(owned)));
    ctx.scene().AwakeTree(road);
    EXPECT_NEAR(path.length(), 10, 1e-5f);
    settings.points = {{0, 0, 0}, {0, 0, 4}, {3, 0, 4}};  // an editor changes them later
    // The path is already awake and has answered with the old curve, so writing the points must
    // itself bring about the rebuild: the end moves from (0, 0, 10) to (3, 0, 4).
    path.Reflect(settings);
    EXPECT_EQ(path.pointCount(), 3);
    ExpectNear(path.EvaluatePosition(1), {3, 0, 4}, 1e-5f);
}

TEST(Path, ProjectsOnAPathOfThousandsOfPoints) {
    // More search blocks than fit the search's stack buffer.
    std::vector<Vector3> points;
    // The points zigzag by 0.2 in z, one unit apart in x. The queries at z = 0.1 run along the
    // middle of the zigzag and 2 above it, so many pieces are almost equally far and the search
    // can rule out little beyond the near ones.
    for (int i = 0; i < 9000; ++i) points.push_back({float(i), 0, (i % 2) * 0.2f});
    SceneTestContext ctx;
    Path& path = MakePath(ctx, points);
    for (float x : {10.0f, 4321.5f, 8990.0f}) {
        double p = path.Project({x, 2, 0.1f});
        EXPECT_NEAR(path.EvaluatePosition(p).x, x, 0.05f);
        // For x = 10 the answer is near 10 / 8999, about 0.001, so a hint of 0.5 starts thousands
        // of points away.
        EXPECT_NEAR(path.Project({x, 2, 0.1f}, 0.5), p, 1e-7);
    }
}

TEST(Path, TooFewPointsGiveAnEmptyPathThatSitsStill) {
    // No points, one point, and two equal ones, which leave a single point once the repeat is
    // dropped.
    const std::vector<std::vector<Vector3>> cases = {{}, {{1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}}};
    for (const auto& points : cases) {
        SceneTestContext ctx;
        Path& path = MakePath(ctx, points);
        path.transform().SetPosition({5, 0, 0});
        // A path without points answers with its object's position; with one point left it answers
        // with that point moved along, (1, 2, 3) + (5, 0, 0).
        Vector3 expected = points.empty() ? Vector3{5, 0, 0} : Vector3{6, 2, 3};
        EXPECT_EQ(path.length(), 0);
        ExpectNear(path.EvaluatePosition(0.5), expected, 1e-6f);
        ExpectNear(path.PositionAtDistance(3), expected, 1e-6f);
        ExpectNear(path.GetPointPosition(0), expected, 1e-6f);
        // Callers can count on a unit direction even where there is no curve to take a tangent
        // from.
        EXPECT_NEAR(path.EvaluateDirection(0.5).magnitude(), 1, 1e-6f);
        EXPECT_EQ(path.Project({9, 9, 9}), 0);
        EXPECT_EQ(path.Project({9, 9, 9}, 0.5), 0);
        EXPECT_EQ(path.PercentAtDistance(2), 0);
    }
}

TEST(Path, BadNumbersNeitherCrashNorLeaveTheRange) {
    // Close to the largest float, so squaring it overflows to infinity and the distances compared
    // in the search are no longer finite.
    const float nan = std::numeric_limits<float>::quiet_NaN(), huge = 3e38f;
    SceneTestContext ctx;
    Path& path = MakePath(ctx, {{0, 0, 0}, {nan, 0, 5}, {0, 0, 10}, {0, 0, 20}});
    EXPECT_NEAR(path.length(), 20, 1e-4f) << "a point that is not a number is dropped";
    for (Vector3 q : {Vector3{nan, 0, 0}, Vector3{huge, huge, -huge}, Vector3{0, 0, huge}}) {
        for (double p : {path.Project(q), path.Project(q, 0.5), path.Project({0, 0, 5}, std::nan(""))}) {
            // Comparisons with a NaN are false, so these two checks also fail if the projection
            // returns one.
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 1);
        }
    }
    // A percent that is not a number is taken as the start of the path.
    ExpectNear(path.EvaluatePosition(std::nan("")), {0, 0, 0}, 1e-6f);
}

}  // namespace
}  // namespace yf::test

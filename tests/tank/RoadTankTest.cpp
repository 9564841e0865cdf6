// The road controller seen from the tanks: they queue in the order they joined, keep their
// spacing, and all stop when the game fails.
#include "TankScene.h"

namespace yf::test {
namespace {

class RoadTanks : public TankScene {
protected:
    float X(const TankController& tank) const { return tank.transform().position().x; }

    // Swipes the tanks onto the road in order, `gap` seconds apart, and waits until all are on it.
    void JoinInOrder(std::initializer_list<TankController*> tanks, double gap) {
        for (TankController* t : tanks) {
            Swipe(*t, 0, 0.2f);
            ctx.Step(gap);
        }
        for (TankController* t : tanks)
            ASSERT_TRUE(StepUntil([&] { return FollowerOf(*t) != nullptr; }, 5.0)) << t->gameObject().name();
        ASSERT_EQ(road->roadTanks().size(), tanks.size());
        for (size_t i = 0; i < tanks.size(); ++i)
            ASSERT_EQ(road->roadTanks()[i].Get(), FollowerOf(*tanks.begin()[i])) << "joined in swipe order";
    }
};

TEST_F(RoadTanks, ATankThatJoinsTooCloseBehindWaitsForItsGap) {
    TankController& a = Tank("A", {-20, 0, 0});
    TankController& b = Tank("B", {-25, 0, 0});
    Begin();
    // B joins 0.1 s after A, 6 units behind it.
    JoinInOrder({&a, &b}, 0.1);
    const float bJoined = X(b);
    ASSERT_LT(X(a) - bJoined, kTankSpacing);
    ctx.StepFrames(1);
    EXPECT_FALSE(b.isMoveEnabled);
    EXPECT_TRUE(a.isMoveEnabled) << "the first tank is never held";

    ASSERT_TRUE(StepUntil([&] { return X(b) != bJoined; }, 1.0));
    EXPECT_NEAR(X(a) - bJoined, kTankSpacing, 2 * 10 * ctx.engine.deltaTime()) << "released once A is 8 ahead";
    const float aBefore = X(a);
    ctx.Step(2.0);
    EXPECT_NEAR(X(a) - aBefore, 20, 10 * ctx.engine.deltaTime()) << "A drove on at 10 units per second";
    EXPECT_NEAR(X(a) - X(b), kTankSpacing, 2 * 10 * ctx.engine.deltaTime()) << "B follows at the spacing";
}

TEST_F(RoadTanks, ATankThatJoinsAheadWaitsToBePassed) {
    TankController& a = Tank("A", {-20, 0, 0});
    TankController& b = Tank("B", {0, 0, 0});
    Begin();
    JoinInOrder({&a, &b}, 0.1);
    const float bJoined = X(b);
    ASSERT_GT(bJoined, X(a));
    // A drives past B, which waits until A is 8 units beyond it.
    ASSERT_TRUE(StepUntil([&] { return X(a) > bJoined - 5; }, 3.0));
    EXPECT_EQ(X(b), bJoined);
    EXPECT_TRUE(StepUntil([&] { return X(b) != bJoined; }, 3.0));
    EXPECT_NEAR(X(a) - bJoined, kTankSpacing, 2 * 10 * ctx.engine.deltaTime());
}

TEST_F(RoadTanks, EndingAFightReleasesTheFarthestTankNotTheFirstInLine) {
    TankController& a = Tank("A", {-20, 0, 0});
    TankController& b = Tank("B", {0, 0, 0});
    Begin();
    JoinInOrder({&a, &b}, 0.1);
    gameManager->Fail();
    ctx.StepFrames(1);
    ASSERT_FALSE(a.isMoveEnabled);
    ASSERT_FALSE(b.isMoveEnabled);
    // B, second in the list, is farther along: it is the one released.
    road->enableCalculate = false;
    road->EndFight(a.transform());
    EXPECT_TRUE(b.isMoveEnabled);
    EXPECT_FALSE(a.isMoveEnabled);
    const float aHeld = X(a), bHeld = X(b);
    ctx.Step(0.5);
    EXPECT_EQ(X(a), aHeld);
    EXPECT_NEAR(X(b) - bHeld, 5, 10 * ctx.engine.deltaTime());
}

TEST_F(RoadTanks, AFailureStopsTheFirstTankAndTheOthersCloseUpBehindIt) {
    TankController& a = Tank("A", {-10, 0, 0});
    TankController& b = Tank("B", {-25, 0, 0});
    TankController& c = Tank("C", {-40, 0, 0});
    Begin();
    JoinInOrder({&a, &b, &c}, 0.05);
    ctx.Step(0.5);
    ASSERT_GT(X(a) - X(b), kTankSpacing);
    ASSERT_GT(X(b) - X(c), kTankSpacing);

    gameManager->Fail();
    const float aHeld = X(a);
    ctx.Step(4.0);
    EXPECT_EQ(X(a), aHeld) << "the first tank stays put";
    const float closeUp = 10 * ctx.engine.deltaTime();
    EXPECT_LT(X(a) - X(b), kTankSpacing);
    EXPECT_GE(X(a) - X(b), kTankSpacing - 2 * closeUp);
    EXPECT_LT(X(b) - X(c), kTankSpacing);
    EXPECT_GE(X(b) - X(c), kTankSpacing - 2 * closeUp);
    for (const TankController* t : {&a, &b, &c}) EXPECT_FALSE(t->isMoveEnabled) << t->gameObject().name();
    const float bHeld = X(b), cHeld = X(c);
    ctx.Step(1.0);
    EXPECT_EQ(X(b), bHeld);
    EXPECT_EQ(X(c), cHeld);
}

}  // namespace
}  // namespace yf::test

// The shipped tank template and the yards of the shipped levels, loaded as the program loads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneTestContext.h"
#include "ShippedContent.h"
#include "Swipe.h"
#include "core/Button.h"
#include "core/GameManager.h"
#include "level/Level.h"
#include "level/LevelController.h"
#include "platform/content/ContentLibrary.h"
#include "platform/input/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/render/MeshRenderer.h"
#include "road/RoadController.h"
#include "road/SoldierUnit.h"
#include "platform/path/PathFollower.h"
#include "tank/RaycastCalculate.h"
#include "tank/TankFightController.h"
#include "tank/TankController.h"
#include "tank/TankTrackMovement.h"
#include "tank/TrackBelt.h"

namespace yf::test {
namespace {

// Puts each test into the running game the way a player gets there, by pressing the scene's own
// Start button rather than setting the game state. GoogleTest builds a new fixture for every test,
// so each has its own context and scene, and a fatal failure in SetUp skips the test body.
class ShippedYardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadShippedScene(ctx));
        ctx.StepFrames(1);
        Button* start = Button::FindInteractable(ctx.scene(), "Start");
        ASSERT_NE(start, nullptr);
        start->Press();
        ctx.Step(0.1);
        ASSERT_EQ(ctx.scene().FindObjectOfType<GameManager>()->gameStatus, GameStatus::PLAY);
    }

    std::vector<TankController*> TanksOf(const Level& level) {
        std::vector<TankController*> out;
        // The scene holds the current and the next level at once, so the parent check keeps one
        // level's tanks from being taken for the other's.
        ctx.scene().ForEachObject([&](GameObject& o) {
            if (o.transform().IsChildOf(level.transform()))
                if (TankController* t = o.GetComponent<TankController>()) out.push_back(t);
        });
        return out;
    }
    Level& Current() { return *ctx.scene().FindObjectOfType<LevelController>()->currentLevel; }
    // Looks only in the current level. An unknown name records a failure but does not stop the
    // test, so the level's first tank is returned to keep the reference valid; the level must have
    // at least one tank.
    TankController& Named(const std::string& name) {
        for (TankController* t : TanksOf(Current()))
            if (t->gameObject().name() == name) return *t;
        ADD_FAILURE() << "no " << name;
        return *TanksOf(Current()).front();
    }

    // This member hides the free function of the same name, so the call has to be qualified with
    // the namespace.
    void Swipe(const TankController& tank, float dx, float dy) { test::Swipe(ctx, tank.transform(), dx, dy); }

    SceneTestContext ctx;
};

TEST_F(ShippedYardTest, EveryYardTankIsWellFormed) {
    LevelController& lc = *ctx.scene().FindObjectOfType<LevelController>();
    for (GameObject* levelObject : {lc.currentLevelTransform.Get(), lc.nextLevelTransform.Get()}) {
        ASSERT_NE(levelObject, nullptr);
        const std::vector<TankController*> tanks = TanksOf(*levelObject->GetComponent<Level>());
        EXPECT_GE(tanks.size(), 3u) << levelObject->name();
        for (TankController* tank : tanks) {
            GameObject& o = tank->gameObject();
            SCOPED_TRACE(levelObject->name() + "/" + o.name());
            // The swipe direction counts only for a tank on a world axis; at 45 degrees, for
            // example, every swipe makes it back up.
            const Vector3 f = o.transform().forward();
            EXPECT_TRUE(Vector3::Approximately(f, Vector3::forward()) || Vector3::Approximately(f, Vector3::back()) ||
                        Vector3::Approximately(f, Vector3::right()) || Vector3::Approximately(f, Vector3::left()))
                << "faces a world axis";
            const RaycastCalculate& sensor = *o.GetComponent<RaycastCalculate>();
            EXPECT_NE(sensor.forwardTank, o.handle()) << "the rays start outside the hull";
            EXPECT_NE(sensor.backwardTank, o.handle());
            // A drive ends one unit short of this reading: 4 takes the tank 4.5 ahead and back to
            // 3, while 0 would leave it one unit behind its start.
            EXPECT_GT(sensor.closestForwardDistance, 0);
            EXPECT_GT(sensor.closestBackwardDistance, 0);
            EXPECT_TRUE(tank->pathProjectorTarget.IsAlive());
            EXPECT_LT(tank->distance, 20) << "the projector follows the level's own road";

            const TrackBelt& belt = *o.GetComponent<TrackBelt>();
            EXPECT_EQ(belt.leftTrackBelts.size(), 8u) << "the tread plates, and none of the decoration";
            EXPECT_EQ(belt.rightTrackBelts.size(), 8u);
            const TankTrackMovement* tracks = o.GetComponentInChildren<TankTrackMovement>();
            ASSERT_NE(tracks, nullptr);
            ASSERT_TRUE(tracks->meshRenderer);
            // The belt texture is read from the second material, so a shorter list must stop the
            // test before the index is used.
            ASSERT_GE(tracks->meshRenderer->materialCount(), 2u);
            EXPECT_TRUE(tracks->meshRenderer->sharedMaterials()[1]->HasTexture("_BaseMap"));
        }
    }
}

// The first level's yard: Tank_2 faces -x towards the road's side, Tank_3 faces +z towards the
// yard's top wall.
TEST_F(ShippedYardTest, ASwipeDrivesATankOntoTheRoad) {
    TankController& tank = Named("Tank_2");
    // The swipe points along the tank's facing, -x, so it drives forward.
    Swipe(tank, -0.2f, 0);
    EXPECT_TRUE(tank.inMoveLock);
    ctx.Step(3.0);
    EXPECT_TRUE(tank.inRoad);
    const RoadController& road = *ctx.scene().FindObjectOfType<RoadController>();
    // The road flag is set on first contact, but the list gains the tank only after it has reached
    // the path and turned, so this proves the whole manoeuvre finished.
    ASSERT_EQ(road.roadTanks().size(), 1u);
    EXPECT_EQ(road.roadTanks()[0].object(), tank.gameObject().handle());
}

TEST_F(ShippedYardTest, ATankSwipedAwayFromTheRoadStopsAtTheWall) {
    TankController& tank = Named("Tank_3");
    const Vector3 start = tank.transform().position();
    Swipe(tank, 0, 0.2f);
    ctx.Step(3.0);
    EXPECT_FALSE(tank.inMoveLock);
    EXPECT_FALSE(tank.inRoad);
    const Transform* wall = Current().transform().Find("Yard/WallTop");
    ASSERT_NE(wall, nullptr);
    // Measured between the two positions, not between the facing surfaces.
    const float gap = wall->position().z - tank.transform().position().z;
    EXPECT_GT(tank.transform().position().z, start.z + 1.0f) << "it drove up the yard";
    EXPECT_GT(gap, 0.5f) << "and stopped short of the wall";
    EXPECT_LT(gap, 3.0f);
}

// Tank_3 joins the road first but behind; Tank_2 joins ahead of it and meets the first unit.
TEST_F(ShippedYardTest, ATankThatJoinedFirstIsHeldBehindTheFightAndTheFightEndsForTheTankThatFought) {
    // The delays set the join order and the meeting with the unit. With SetUp's 0.1 s, Tank_3 is
    // swiped about 8.8 s after Start and Tank_2 0.29 s later.
    ctx.Step(8.7);
    // Against its +z facing, so Tank_3 backs out.
    Swipe(Named("Tank_3"), 0, -0.1f);
    ctx.Step(0.29);
    Swipe(Named("Tank_2"), -0.1f, 0);
    TankFightController& fighter = *Named("Tank_2").gameObject().GetComponent<TankFightController>();
    auto roadDistance = [](const TankController& t) {
        const PathFollower* f = t.gameObject().GetComponent<PathFollower>();
        return f ? f->distance() : -1.0f;
    };
    const double frame = ctx.engine.deltaTime();
    // Five seconds turned into a frame count, 250 at 0.02 s a frame, so a fight that never starts
    // fails the assertion below instead of looping forever.
    int frames = 0;
    while (!fighter.onFight && frames++ < static_cast<int>(5 / frame)) ctx.StepFrames(1);
    ASSERT_TRUE(fighter.onFight);
    // The list keeps join order, not position: its first entry is the tank behind.
    ASSERT_EQ(ctx.scene().FindObjectOfType<RoadController>()->roadTanks()[0].object(), Named("Tank_3").gameObject().handle());

    const float held = roadDistance(Named("Tank_2"));
    for (frames = 0; fighter.onFight && frames < static_cast<int>(20 / frame); ++frames) {
        ctx.StepFrames(1);
        // The fight's end releases its tank within the frame.
        if (!fighter.onFight) break;
        ASSERT_LT(roadDistance(Named("Tank_3")), held) << "no tank passes the fight";
        ASSERT_EQ(roadDistance(Named("Tank_2")), held) << "the tank that fights stands";
        ASSERT_FALSE(Current().isDone);
    }
    // The loop also ends when its 20 seconds run out, and only this check tells that from a
    // finished fight.
    EXPECT_FALSE(fighter.onFight);
    EXPECT_FALSE(fighter.targetSoldierUnit);
}

}  // namespace
}  // namespace yf::test

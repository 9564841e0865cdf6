#include <cmath>
#include <functional>

#include "PhysicsFixture.h"
#include "platform/tween/Tween.h"

namespace yf::test {
namespace {

struct Destroyer : Component {
    YF_COMPONENT(Destroyer)
    void OnTriggerEnter(GameObject& other) override { other.scene().Destroy(other); }
};

class TriggerTest : public PhysicsFixture {
protected:
    // A static road trigger at the origin, 4 wide, and a kinematic tank 3 units to its left.
    void SetUp() override {
        PhysicsFixture::SetUp();
        road = &Box("Road", {0, 0, 0}, {4, 1, 4}, true);
        road->SetTag("Road");
        Record(*road);
        tank = &KinematicBox("Tank", {-4, 0, 0});
        Record(*tank);
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (auto& e : log())
            if (e.find(":Trigger:") != std::string::npos) out.push_back(e);
        return out;
    }
    // Drives the tank along x by `step` a frame, for `frames` frames.
    void Drive(float step, int frames) {
        for (int i = 0; i < frames; ++i) {
            tank->transform().SetPosition(tank->transform().position() + Vector3{step, 0, 0});
            ctx.StepFrames(1);
        }
    }
    GameObject* road = nullptr;
    GameObject* tank = nullptr;
};

TEST_F(TriggerTest, AKinematicBodyMovedIntoAStaticTriggerBeginsOnceForBothSides) {
    ctx.StepFrames(2);
    EXPECT_TRUE(Entries().empty());
    Drive(0.04f, 12);  // the faces meet after 1.5 / 0.04 = 37.5 such frames; not yet
    EXPECT_TRUE(Entries().empty());
    Drive(0.04f, 40);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Road:Trigger:Tank", "Tank:Trigger:Road"}));
    log().clear();
    Drive(0.04f, 60);  // still inside
    EXPECT_TRUE(Entries().empty()) << "no new contact while overlapping";

    Drive(0.5f, 20);  // out the far side, then back in
    EXPECT_TRUE(Entries().empty());
    tank->transform().SetPosition({0, 0, 0});
    ctx.StepFrames(1);
    EXPECT_EQ(Entries().size(), 2u) << "leaving and entering again is a new contact";
}

// The tank's leaf reaches ahead of it into the road before its box does, so it drives into the
// road inside a leaf that stands: the contact still begins in the frame the boxes meet.
TEST_F(TriggerTest, BeginsInTheFrameTheShapesMeetWhileTheLeafStands) {
    ctx.StepFrames(1);
    Drive(0.04f, 37);  // the tank's face at -2.02
    EXPECT_TRUE(Entries().empty());
    Drive(0.04f, 1);  // at -1.98
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Road:Trigger:Tank", "Tank:Trigger:Road"}));
}

TEST_F(TriggerTest, AKinematicBodyMovedByATweenBeginsOnce) {
    ctx.StepFrames(1);
    tween::Move(tank->transform(), {4, 0, 0}, 1.0f);
    ctx.Step(0.5);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Road:Trigger:Tank", "Tank:Trigger:Road"}));
    ctx.Step(1.0);
    EXPECT_EQ(Entries().size(), 2u) << "passing through and out makes no second contact";
}

TEST_F(TriggerTest, IsDeliveredInThePhysicsPhaseBeforeUpdate) {
    tank->transform().SetPosition({0, 0, 0});
    ctx.StepFrames(1);
    std::vector<std::string> expected{"Road:Start", "Tank:Start", "Road:Trigger:Tank", "Tank:Trigger:Road",
                                      "Road:Update", "Tank:Update"};
    std::vector<std::string> got;
    for (auto& e : log())
        if (e.find("Awake") == std::string::npos) got.push_back(e);
    EXPECT_EQ(got, expected);
}

TEST(TriggerContact, NeedsBothCollidersOnAndABodyOnOneSide) {
    struct Case {
        const char* name;
        bool tankBody, tankColliderOn, triggerOn, tankActive;
        size_t entries;
    };
    const Case cases[] = {
        {"both on", true, true, true, true, 2},
        {"tank collider off", true, false, true, true, 0},
        {"trigger off", true, true, false, true, 0},
        {"tank inactive", true, true, true, false, 0},
        {"static against static", false, true, true, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneTestContext ctx;
        RecordingComponent::log().clear();
        GameObject& road = ctx.Make("Road");
        auto& trigger = road.AddComponent<BoxCollider>();
        trigger.isTrigger = true;
        trigger.SetEnabled(k.triggerOn);
        road.AddComponent<RecordingComponent>();
        GameObject& tank = ctx.Make("Tank");
        tank.transform().SetPosition({0.2f, 0, 0});
        tank.AddComponent<BoxCollider>().SetEnabled(k.tankColliderOn);
        if (k.tankBody) tank.AddComponent<Rigidbody>().isKinematic = true;
        tank.AddComponent<RecordingComponent>();
        tank.SetActive(k.tankActive);
        ctx.StepFrames(3);
        size_t entries = 0;
        for (auto& e : RecordingComponent::log()) entries += e.find(":Trigger:") != std::string::npos;
        EXPECT_EQ(entries, k.entries);
    }
}

TEST_F(TriggerTest, ASwitchedOffColliderMakesANewContactWhenSwitchedBackOn) {
    tank->transform().SetPosition({0, 0, 0});
    ctx.StepFrames(1);
    log().clear();
    auto* box = tank->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    ctx.StepFrames(2);
    box->SetEnabled(true);
    ctx.StepFrames(2);
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(TriggerTest, ReachesTheBodysObjectAndNamesTheOtherCollidersObject) {
    // The tank's collider sits on a child; the tank's own components hear the road too.
    GameObject& hull = Box("Hull", {-4, 5, 0}, Vector3::one(), false, tank);
    Record(hull);
    tank->GetComponent<BoxCollider>()->SetEnabled(false);
    tank->transform().SetPosition({0, -5, 0});
    ctx.StepFrames(1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Road:Trigger:Hull", "Hull:Trigger:Road", "Tank:Trigger:Road"}));
}

TEST_F(TriggerTest, ABodyAddedToAStandingColliderMakesItsContact) {
    // Two static colliders overlapping make no contact; neither moves when the body arrives.
    GameObject& crate = Box("Crate", {1, 0, 0});
    Record(crate);
    ctx.StepFrames(2);
    EXPECT_TRUE(Entries().empty());
    crate.AddComponent<Rigidbody>().isKinematic = true;
    ctx.StepFrames(1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Road:Trigger:Crate", "Crate:Trigger:Road"}));
}

TEST_F(TriggerTest, ABodysTriggerMeetsStaticColliders) {
    // An enemy's trigger walks into a static wall.
    GameObject& wall = Box("Wall", {10, 0, 0});
    Record(wall);
    GameObject& enemy = Box("Enemy", {8, 0, 0}, Vector3::one(), true);
    enemy.AddComponent<Rigidbody>().isKinematic = true;
    Record(enemy);
    ctx.StepFrames(1);
    log().clear();
    enemy.transform().SetPosition({9.5f, 0, 0});
    ctx.StepFrames(1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Wall:Trigger:Enemy", "Enemy:Trigger:Wall"}));
}

TEST_F(TriggerTest, SkipsObjectsBeingDestroyed) {
    ctx.scene().Destroy(*tank);
    // Moves in the same frame it is marked: the step of the next frame must not report it.
    tank->transform().SetPosition({0, 0, 0});
    ctx.StepFrames(2);
    EXPECT_TRUE(Entries().empty());

    // A handler that destroys the other side stops that side's delivery.
    road->AddComponent<Destroyer>();
    GameObject& second = KinematicBox("Second", {0, 0, 0});
    Record(second);
    log().clear();
    ctx.StepFrames(1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Road:Trigger:Second"}));
}

TEST_F(TriggerTest, ShapesOverlapByTheirExactForm) {
    // A sphere near a box corner: the bounding boxes overlap, the shapes do not.
    GameObject& ball = ctx.Make("Ball");
    ball.transform().SetPosition({2.5f, 0, 2.5f});
    ball.AddComponent<SphereCollider>().radius = 0.6f;
    ball.AddComponent<Rigidbody>().isKinematic = true;
    Record(ball);
    ctx.StepFrames(2);
    EXPECT_TRUE(Entries().empty());
    ball.transform().SetPosition({2.3f, 0, 2.3f});
    ctx.StepFrames(1);
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(TriggerTest, AStandingPairIsTestedAgainWhenEitherShapeChanges) {
    // A ball on the road's corner: the bounding boxes keep overlapping while a setting of either
    // collider, or a short move, parts the shapes and joins them again.
    GameObject& ball = ctx.Make("Ball");
    ball.transform().SetPosition({2.3f, 0, 2.3f});
    auto& sphere = ball.AddComponent<SphereCollider>();
    sphere.radius = 0.6f;
    ball.AddComponent<Rigidbody>().isKinematic = true;
    Record(ball);
    auto& roadBox = *road->GetComponent<BoxCollider>();
    const struct {
        const char* what;
        std::function<void(bool)> part;
    } changes[] = {
        {"the ball shrinks", [&](bool apart) { sphere.radius = apart ? 0.4f : 0.6f; }},
        {"the road's box shifts", [&](bool apart) { roadBox.center = apart ? Vector3{-0.3f, 0, -0.3f} : Vector3{}; }},
        {"the ball rolls off the corner",
         [&](bool apart) { ball.transform().SetPosition(apart ? Vector3{2.5f, 0, 2.5f} : Vector3{2.3f, 0, 2.3f}); }},
    };
    for (const auto& c : changes) {
        ctx.StepFrames(2);
        log().clear();
        c.part(true);
        ctx.StepFrames(2);
        EXPECT_TRUE(Entries().empty()) << c.what;
        c.part(false);
        ctx.StepFrames(1);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"Road:Trigger:Ball", "Ball:Trigger:Road"})) << c.what;
    }
}

TEST(TriggerContact, FollowsTheExactFormOfEachShapePair) {
    // A trigger at the origin and a kinematic body at `at`; each pair once just apart, once just
    // overlapping.
    enum Kind { Box, TurnedBox, Sphere, Capsule, LyingCapsule };
    auto add = [](GameObject& o, Kind kind) -> Collider& {
        switch (kind) {
            case Box:
            case TurnedBox:
                if (kind == TurnedBox) o.transform().SetRotation(Quaternion::Euler(0, 45, 0));
                return o.AddComponent<BoxCollider>();  // 1 x 1 x 1
            case Sphere:
                return o.AddComponent<SphereCollider>();  // radius 0.5
            case Capsule:
                return o.AddComponent<CapsuleCollider>();  // radius 0.5, height 2, upright
            case LyingCapsule: {
                auto& c = o.AddComponent<CapsuleCollider>();
                c.direction = 2;
                return c;
            }
        }
        return o.AddComponent<BoxCollider>();
    };
    struct Case {
        const char* name;
        Kind trigger, body;
        Vector3 apart, overlapping;
    };
    const float h = std::sqrt(0.5f);  // half diagonal of a unit square
    const Case cases[] = {
        {"box box", Box, Box, {1.01f, 0.3f, 0}, {0.99f, 0.3f, 0}},
        {"box turned box", Box, TurnedBox, {0.51f + h, 0, 0}, {0.49f + h, 0, 0}},
        {"turned boxes edge to edge", TurnedBox, TurnedBox, {2 * h + 0.01f, 0, 0}, {2 * h - 0.01f, 0, 0}},
        {"box corner sphere", Box, Sphere, {0.5f + 0.36f, 0, 0.5f + 0.36f}, {0.5f + 0.34f, 0, 0.5f + 0.34f}},
        {"capsule capsule crossed", Capsule, LyingCapsule, {1.01f, 0.4f, 0.5f}, {0.99f, 0.4f, 0.5f}},
        {"capsule capsule caps", Capsule, Capsule, {0, 2.01f, 0}, {0, 1.99f, 0}},
        {"box capsule side", Box, Capsule, {1.05f, 0.2f, 0}, {0.97f, 0.2f, 0}},
        {"sphere lying capsule", Sphere, LyingCapsule, {0, 0, 1.51f}, {0, 0, 1.49f}},
    };
    for (const Case& k : cases) {
        for (bool overlapping : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << (overlapping ? " overlapping" : " apart"));
            SceneTestContext ctx;
            RecordingComponent::log().clear();
            GameObject& trigger = ctx.Make("Trigger");
            add(trigger, k.trigger).isTrigger = true;
            trigger.AddComponent<RecordingComponent>();
            GameObject& body = ctx.Make("Body");
            body.transform().SetPosition(overlapping ? k.overlapping : k.apart);
            add(body, k.body);
            body.AddComponent<Rigidbody>().isKinematic = true;
            ctx.StepFrames(1);
            size_t entries = 0;
            for (auto& e : RecordingComponent::log()) entries += e.find(":Trigger:") != std::string::npos;
            EXPECT_EQ(entries, overlapping ? 1u : 0u);
        }
    }
}

}  // namespace
}  // namespace yf::test

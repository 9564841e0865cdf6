/*
 * Tests how LevelController keeps two levels standing, the current one and the one after it, and
 * how it moves on from one to the next. The sequence tests build a headless run from code
 * templates through LevelScene: Load runs the set-up frame, LoadAndPlay also presses Start, and
 * NextLevel begins a move that needs further steps to finish. The content tests need no scene and
 * feed small JSON files from memory to ContentLibrary, checking the exact error text.
 */
#include <gtest/gtest.h>

#include "LevelScene.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/MemorySource.h"
#include "game/GameTypes.h"
#include "platform/engine/EngineTypes.h"

namespace yf::test {
namespace {

using LevelSequenceTest = LevelSceneTest;

TEST_F(LevelSequenceTest, TheFirstLevelWaitsForTheGameToStart) {
    Load({Template({.name = "A"}), Template({.name = "B"})});
    Level& a = current();
    // The next level is held as an object handle, so its Level has to be fetched from the object.
    // This works right after Load because the set-up frame has already placed both levels.
    Level& b = *lc().nextLevelTransform.Get()->GetComponent<Level>();
    EXPECT_EQ(rc().path(), a.path);
    EXPECT_EQ(ctx.scene().FindByName("CameraTarget")->transform().position(),
              a.cameraTarget.Get()->transform().position());
    // A whole second without a press on Start shows that time alone does not begin the level.
    ctx.Step(1);
    EXPECT_FALSE(a.enableMovement);
    EXPECT_FALSE(rc().enableCalculate);

    ASSERT_TRUE(Button::FindInteractable(ctx.scene(), "Start")->Press());
    // The start delay is bracketed: 0.04 s after the press the level still waits, and at 0.06 s in
    // total it runs.
    ctx.Step(0.04);
    EXPECT_FALSE(a.enableMovement);
    ctx.Step(0.02);
    EXPECT_TRUE(a.enableMovement);
    EXPECT_TRUE(rc().enableCalculate);
    EXPECT_FALSE(b.enableMovement);
}

// Each move on makes the waiting level current and places a clone of the template after it
// behind the new current level's enemy tent.
TEST_F(LevelSequenceTest, IndicesWrapAroundTheTemplates) {
    Load({Template({.name = "A"}), Template({.name = "B"}), Template({.name = "C"})});
    struct Step {
        const char* current;
        const char* next;
        int levelIndex, nextLevelIndex;
    };
    // With three templates the index after 2 is 0, since (2 + 1) % 3 = 0. The fourth row equals
    // the first and shows that the current index wraps as well.
    const Step steps[] = {{"A", "B", 0, 1}, {"B", "C", 1, 2}, {"C", "A", 2, 0}, {"A", "B", 0, 1}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            lc().NextLevel();
            // Two seconds outlast the half-second camera glide and the further second until the
            // level left behind is removed, so just two levels are listed below.
            ctx.Step(2);
        }
        EXPECT_EQ(NameOf(lc().currentLevelTransform), steps[i].current);
        EXPECT_EQ(NameOf(lc().nextLevelTransform), steps[i].next);
        EXPECT_EQ(lc().levelIndex, steps[i].levelIndex);
        EXPECT_EQ(lc().nextLevelIndex, steps[i].nextLevelIndex);
        EXPECT_EQ(LevelsInScene(), (std::vector<std::string>{steps[i].current, steps[i].next}));
        // The tent stands at z 30 facing back along -z: each level lies 48 beyond the one before.
        EXPECT_TRUE(Near(lc().nextLevelTransform.Get()->transform().position(), {0, 0, 48.0f * float(i + 1)}));
        // The current level of row i is the one that was placed as next in row i - 1. It must not
        // move when it becomes current, so row 2 finds it at z 96.
        EXPECT_TRUE(Near(current().transform().position(), {0, 0, 48.0f * float(i)}));
    }
}

TEST_F(LevelSequenceTest, ASingleTemplateStandsTwice) {
    Load({Template({.name = "A"})});
    EXPECT_EQ(LevelsInScene(), (std::vector<std::string>{"A", "A"}));
    // Both clones carry the name A, so the handles are compared to prove that they are two
    // separate objects.
    EXPECT_NE(lc().currentLevelTransform, lc().nextLevelTransform);
    lc().NextLevel();
    ctx.Step(2);
    EXPECT_EQ(LevelsInScene(), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(lc().levelIndex, 0);
    EXPECT_EQ(lc().nextLevelIndex, 0);
}

TEST(LevelSequence, PlayBeginsAtTheFirstTemplateWhateverWasStored) {
    // The stored 5 lies outside the two templates. A stored value must be overwritten with 0,
    // while without one the key must stay absent, so that GetInt returns its default of -1.
    for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{5}}) {
        SCOPED_TRACE(stored ? "stored 5" : "nothing stored");
        LevelScene run;
        run.Load({run.Template({.name = "A"}), run.Template({.name = "B"})}, stored);
        IntStore& store = run.ctx.engine.store();
        EXPECT_EQ(store.HasKey(LevelController::kLevelIndexKey), stored.has_value());
        EXPECT_EQ(store.GetInt(LevelController::kLevelIndexKey, -1), stored ? 0 : -1);
        EXPECT_EQ(run.NameOf(run.lc().currentLevelTransform), "A");
        EXPECT_EQ(run.lc().levelIndex, 0);
        EXPECT_EQ(run.lc().nextLevelIndex, 1);
    }
}

TEST(LevelSequence, NextLevelStandsBehindTheEnemyTent) {
    struct Case {
        Vector3 tentPosition, tentEuler, forward, expected;
    };
    // Both rows fit tent position - 15 * forward + (0, 0, 3) with y at 0. In the first, z is 40 -
    // 15 + 3 = 28 and the tent's height of 2 is dropped. In the second, forward is -x, so x is 0 +
    // 15 = 15 and z is 3.
    const Case cases[] = {
        {{10, 2, 40}, {0, 0, 0}, {0, 0, 1}, {10, 0, 28}},
        {{0, 0, 0}, {0, -90, 0}, {-1, 0, 0}, {15, 0, 3}},
    };
    for (const Case& k : cases) {
        LevelScene run;
        run.Load({run.Template({.name = "A", .enemyTentPosition = k.tentPosition, .enemyTentEuler = k.tentEuler})});
        Transform& tent = run.current().enemyTentRenderer->transform();
        ASSERT_TRUE(Near(tent.forward(), k.forward, 1e-5f));
        Transform& next = run.lc().nextLevelTransform.Get()->transform();
        EXPECT_TRUE(Near(next.position(), k.expected));
        // The tent's turn decides where the next level stands but is not passed on to it: the
        // level itself stays unrotated.
        EXPECT_EQ(next.rotation(), Quaternion::identity());
        EXPECT_EQ(run.current().transform().position(), Vector3::zero());
    }
}

TEST_F(LevelSequenceTest, NextLevelPausesTheRoadWhileTheCameraGlides) {
    LoadAndPlay({Template({.name = "A"}), Template({.name = "B"})});
    // Kept before the move because current() names another level afterwards. The handle gives null
    // once the won level is destroyed, which ends the second loop.
    const ObjectHandle won = lc().currentLevelTransform;
    ASSERT_TRUE(rc().enableCalculate);

    lc().NextLevel();
    Level& b = current();
    EXPECT_EQ(b.gameObject().name(), "B");
    EXPECT_FALSE(rc().enableCalculate);
    EXPECT_EQ(rc().path(), b.path);
    EXPECT_EQ(lc().prevLevelTransform, won);

    const float frame = ctx.engine.deltaTime();
    int frames = 0;
    // The frame limit keeps the test from hanging if the road never resumes.
    while (!rc().enableCalculate && frames < 1000) {
        ctx.StepFrames(1);
        ++frames;
        // The new level starts in the same moment as the road resumes, never before.
        EXPECT_EQ(b.enableMovement, rc().enableCalculate);
    }
    // Time is counted in whole frames, so the glide may miss 0.5 s by up to two and a half frames.
    EXPECT_NEAR(frames * frame, 0.5f, 2.5f * frame);
    EXPECT_EQ(ctx.scene().FindByName("CameraTarget")->transform().position(),
              b.cameraTarget.Get()->transform().position());

    int arrived = frames;
    while (won.Get() && frames < 2000) {
        ctx.StepFrames(1);
        ++frames;
    }
    // Counted from the camera's arrival and not from NextLevel, so the won level stays for about
    // 1.5 s in all.
    EXPECT_NEAR((frames - arrived) * frame, 1.0f, 2.5f * frame);
    EXPECT_EQ(LevelsInScene(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(LevelSequenceTest, AnEmptyLevelListDoesNothing) {
    Load({});
    EXPECT_TRUE(LevelsInScene().empty());
    EXPECT_FALSE(lc().currentLevel);
    // Both ways of moving things along, NextLevel and the Start button, are tried while there is
    // no current level. The index must stay at 0.
    lc().NextLevel();
    ASSERT_TRUE(Button::FindInteractable(ctx.scene(), "Start")->Press());
    ctx.Step(1);
    EXPECT_TRUE(LevelsInScene().empty());
    EXPECT_EQ(lc().levelIndex, 0);
}

TEST(LevelContent, AnEmptyLevelListIsRejected) {
    // game.json names the scene Main, whose file is then read from the scenes folder. The source's
    // name, content, becomes the first part of the path in the error text.
    MemorySource files("content", {
        {"game.json", R"({"scenes": ["Main"]})"},
        {"scenes/Main.json", R"({"objects": [{"name": "Levels", "components": [{"type": "LevelController", "levels": []}]}]})"},
    });
    ComponentRegistry registry;
    RegisterEngineTypes(registry);
    RegisterGameTypes(registry);
    std::vector<ContentError> errors;
    EXPECT_FALSE(ContentLibrary::Load(files, registry, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ToString(),
              "content/scenes/Main.json: /objects/0/components/0/levels: required list \"levels\" of LevelController is empty");
}

TEST(LevelContent, ARoadWithoutLengthIsRejected) {
    struct Case {
        const char* points;
        const char* message;
    };
    const Case cases[] = {
        {"[[1, 0, 2]]", "a path needs at least two control points, got 1"},
        // Points closer than a millionth of a unit to the one before count as one.
        {"[[1, 0, 2], [1, 0, 2], [1, 0, 2.0000001]]",
         "a path needs two different control points: all 3 lie at one point, so it has no length"},
    };
    ComponentRegistry registry;
    RegisterEngineTypes(registry);
    RegisterGameTypes(registry);
    for (const Case& c : cases) {
        // The points are spliced in as raw JSON text, so the cases differ in that list alone.
        MemorySource files("content", {
            {"game.json", R"({"scenes": ["Main"]})"},
            {"scenes/Main.json", std::string(R"({"objects": [{"name": "Road", "components": [{"type": "Path", "points": )") +
                                     c.points + "}]}]}"},
        });
        std::vector<ContentError> errors;
        EXPECT_FALSE(ContentLibrary::Load(files, registry, errors)) << c.points;
        // Exactly one error is expected, so a bad road must not set off follow-up errors. The
        // check is fatal because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.points;
        EXPECT_EQ(errors[0].ToString(), std::string("content/scenes/Main.json: /objects/0/components/0/points: ") + c.message);
    }
}

}  // namespace
}  // namespace yf::test

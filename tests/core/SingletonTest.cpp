/*
 * Tests the Instance lookup of the manager components: it finds an active manager in the scene,
 * makes one on a new object when there is none, and gives null once that type has been told of the
 * quit. Each test builds its own SceneTestContext, which supplies the scene and engine the lookup
 * works against. The quit state is held per type and does not carry over into a later context.
 */
#include <gtest/gtest.h>

#include "CoreScene.h"

namespace yf::test {
namespace {

TEST(Singleton, FindsTheActiveSceneManagerWithoutMakingAnObject) {
    SceneTestContext ctx;
    // The inactive manager is made before the active one, so a lookup that merely took the first
    // manager would return the wrong object.
    GameObject& off = ctx.Make("Off");
    off.AddComponent<GameManager>();
    off.SetActive(false);
    GameManager& inScene = ctx.Make("Managers").AddComponent<GameManager>();
    const size_t objects = ctx.scene().objectCount();

    EXPECT_EQ(GameManager::Instance(), &inScene);
    // The repeated call must give the same manager, and the unchanged object count shows that
    // neither call made one.
    EXPECT_EQ(GameManager::Instance(), &inScene);
    EXPECT_EQ(ctx.scene().objectCount(), objects);
}

TEST(Singleton, MakesANamedManagerWhenTheSceneHasNoneAndKeepsIt) {
    SceneTestContext ctx;
    CameraManager* made = CameraManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name(), "(singleton) CameraManager");
    EXPECT_EQ(ctx.scene().objectCount(), 1u);
    EXPECT_EQ(CameraManager::Instance(), made);
    EXPECT_EQ(ctx.scene().objectCount(), 1u);

    // The new manager has woken inside Instance: GameManager's Awake sets the frame rate.
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->gameObject().name(), "(singleton) GameManager");
    EXPECT_EQ(ctx.engine.targetFrameRate, 240);
    EXPECT_NE(static_cast<Component*>(gm), static_cast<Component*>(made));
}

TEST(Singleton, HandsOutTheNewSceneManagerAfterAReload) {
    SceneTestContext ctx;
    ctx.engine.AddScene("Game", [](Scene& s) { s.CreateObject("GameManager").AddComponent<GameManager>(); });
    ctx.engine.LoadSceneNow(0);
    // Held as a Ref because it turns false when the component is destroyed, which a raw pointer
    // could not show after the reload.
    Ref<GameManager> first = GameManager::Instance();
    ASSERT_TRUE(first);

    ctx.engine.LoadSceneNow(0);
    EXPECT_FALSE(first) << "the old manager went with its scene";
    GameManager* second = GameManager::Instance();
    EXPECT_EQ(second, ctx.scene().FindObjectOfType<GameManager>());
    EXPECT_EQ(ctx.scene().objectCount(), 1u) << "found, not made";
}

TEST(Singleton, QuittingSilencesOnlyItsOwnType) {
    SceneTestContext ctx;
    GameManager& gm = ctx.Make("GameManager").AddComponent<GameManager>();
    CameraManager& cam = ctx.Make("CameraManager").AddComponent<CameraManager>();
    // The locks belong to different Singleton instantiations, so their addresses are compared as
    // void*. Different addresses mean that no lock is shared between types.
    EXPECT_NE(static_cast<void*>(&Singleton<GameManager>::_lock), static_cast<void*>(&Singleton<CameraManager>::_lock));

    // Called on this one component, so only GameManager learns of the quit here. The engine-wide
    // Quit further down is what reaches cam.
    gm.OnApplicationQuit();
    EXPECT_EQ(GameManager::Instance(), nullptr);
    bool ran = false;
    EXPECT_FALSE(GameManager::WithInstance([&](GameManager&) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(ctx.scene().objectCount(), 2u) << "nothing is made during shut-down";
    EXPECT_EQ(CameraManager::Instance(), &cam);

    ctx.engine.Quit();
    EXPECT_EQ(CameraManager::Instance(), nullptr);
    // A type whose component was never told still answers (and makes one as the fall-back).
    EXPECT_NE(UIManager::Instance(), nullptr);
}

TEST(Singleton, ANewRunForgetsTheQuit) {
    {
        // The inner scope destroys the first context before the second is built, so the second
        // stands for a fresh run after a quit.
        SceneTestContext first;
        first.Make("GameManager").AddComponent<GameManager>();
        ASSERT_NE(GameManager::Instance(), nullptr);
        first.engine.Quit();
        ASSERT_EQ(GameManager::Instance(), nullptr);
    }
    SceneTestContext second;
    GameManager& gm = second.Make("GameManager").AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), &gm);
}

}  // namespace
}  // namespace yf::test

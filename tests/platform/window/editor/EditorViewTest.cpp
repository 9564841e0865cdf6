/*
 * Feeds hand-made SDL events to an EditorView and checks which ones it takes, how its orbit camera
 * reacts and when a named object becomes picked. OnEvent returns true for an event the editor
 * keeps and false for one left to the game; OverrideCamera does the same for the camera,
 * overwriting the view passed in when the editor is open. The fixture supplies a scene, an ImGui
 * context and a game camera to start from.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include "SceneTestContext.h"
#include "platform/window/LineBatch.h"
#include "platform/window/editor/EditorView.h"

namespace yf::test {
namespace {

SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}
// Press and release share one fixed spot, so a pair of them is a click with no movement between.
SDL_Event Button(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = 100;
    e.button.y = 100;
    return e;
}
// Sets only the relative movement, leaving the pointer's absolute position at zero.
SDL_Event Motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}
SDL_Event Wheel(int steps) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = steps;
    return e;
}

// The layer's event handling needs an ImGui context (to ask whether a panel has the mouse), not a
// window.
class EditorViewTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so the EditorView is created before there is an
    // ImGui context, and TearDown destroys the context before the view goes. Its constructor and
    // destructor therefore have to do without one.
    void SetUp() override {
        ImGui::CreateContext();
        ImGui::GetIO().DisplaySize = ImVec2(540, 960);
        game.position = {0, 22, -13};
        game.rotation = Quaternion::Euler(59, 0, 0);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    SceneTestContext ctx;
    // Declared after ctx because it is built from the engine and must be destroyed before it.
    EditorView editor{ctx.engine};
    ViewCamera game;
    const Vector2 screen{540, 960};
};

// From the start, open or not, so the first frame it shows was measured for it.
TEST(EditorViewRun, TheRunKnowsOfTheViewForTheViewsLife) {
    SceneTestContext ctx;
    {
        // The inner scope ends the view while the context still lives, so the flag can be read
        // after the view's destruction.
        EditorView editor(ctx.engine);
        EXPECT_TRUE(ctx.engine.runState().editorView);
    }
    EXPECT_FALSE(ctx.engine.runState().editorView);
}

TEST_F(EditorViewTest, ClosedItTakesNothingAndF1SwitchesIt) {
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    EXPECT_FALSE(editor.OnEvent(down, screen));
    ViewCamera view = game;
    EXPECT_FALSE(editor.OverrideCamera(view));
    EXPECT_TRUE(editor.OnEvent(Key(SDLK_F1), screen));
    EXPECT_TRUE(editor.isOpen());
    // The press that closes the editor is taken as well, so the game sees neither F1.
    EXPECT_TRUE(editor.OnEvent(Key(SDLK_F1), screen));
    EXPECT_FALSE(editor.isOpen());
}

TEST_F(EditorViewTest, OpenItOrbitsFromTheGameViewAndLeavesPlainClicksToTheGame) {
    editor.SetOpen(true);
    ViewCamera view = game;
    ASSERT_TRUE(editor.OverrideCamera(view));
    EXPECT_TRUE(Near(view.position, game.position, 1e-3f)) << "no jump when the editor opens";

    SDL_Event rightDown = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    SDL_Event rightUp = Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    SDL_Event leftDown = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    SDL_Event leftUp = Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    EXPECT_TRUE(editor.OnEvent(rightDown, screen));
    // Read after the press, so that any change comes from the motion alone.
    const float yaw = editor.orbit().yaw;
    EXPECT_TRUE(editor.OnEvent(Motion(50, 0), screen));
    EXPECT_NE(editor.orbit().yaw, yaw);
    EXPECT_TRUE(editor.OnEvent(rightUp, screen));
    EXPECT_FALSE(editor.OnEvent(Motion(50, 0), screen)) << "no drag: the pointer's moves are the game's";

    const float distance = editor.orbit().distance;
    SDL_Event wheel = Wheel(2);
    EXPECT_TRUE(editor.OnEvent(wheel, screen));
    EXPECT_LT(editor.orbit().distance, distance);

    EXPECT_FALSE(editor.OnEvent(leftDown, screen)) << "a plain click still swipes";
    EXPECT_FALSE(editor.OnEvent(leftUp, screen));
    EXPECT_TRUE(editor.picked().IsEmpty());

    // The earlier call wrote into view, so it is reset to the game's camera. After the drag and
    // the zoom the override must differ from it.
    view = game;
    ASSERT_TRUE(editor.OverrideCamera(view));
    EXPECT_FALSE(Near(view.position, game.position, 1e-2f)) << "the orbit camera keeps its own view";
}

TEST_F(EditorViewTest, PicksANamedObjectOnceItExists) {
    editor.PickNamed("Tank_3");
    LineBatch batch;
    // The name is looked up while drawing, even with the editor closed. The first call finds
    // nothing and the request stays pending for the next.
    editor.DrawWorld(batch, game);
    EXPECT_TRUE(editor.picked().IsEmpty());
    GameObject& tank = ctx.Make("Tank_3");
    editor.DrawWorld(batch, game);
    EXPECT_EQ(editor.picked(), tank.handle());
    EXPECT_TRUE(batch.empty()) << "closed, it draws nothing";
}

}  // namespace
}  // namespace yf::test

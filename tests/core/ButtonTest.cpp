/*
 * Checks when a UI button can be found and pressed, and which action and binding names are
 * accepted. The press test uses the core scene: one frame runs first so that the panels other than
 * the menu are hidden, the refused presses and lookups follow, and the successful press comes last
 * because it replaces the menu with the game panel.
 */
#include <gtest/gtest.h>

#include <set>

#include "CoreScene.h"

namespace yf::test {
namespace {

using Buttons = CoreSceneTest;

TEST_F(Buttons, OnlyShownEnabledButtonsWithAKnownActionPress) {
    ctx.StepFrames(1);
    GameObject& menu = *ui().menuPanel.Get();
    Button& start = *menu.transform().Find("StartButton")->gameObject().GetComponent<Button>();
    // Odd sits in the visible menu and is left enabled, so that its unknown action is what makes
    // the press fail.
    Button& odd = ctx.Make("Odd", &menu).AddComponent<Button>();
    odd.label = "Odd";
    odd.action = "StartGame";  // a GameManager operation, not a UIManager one

    EXPECT_FALSE(odd.Press());
    EXPECT_EQ(Button::FindInteractable(ctx.scene(), "Restart"), nullptr) << "its panel is hidden";
    EXPECT_EQ(Button::FindInteractable(ctx.scene(), "Next"), nullptr);
    start.enabled = false;
    EXPECT_FALSE(start.interactable());
    EXPECT_FALSE(start.Press());
    start.enabled = true;
    EXPECT_EQ(Button::FindInteractable(ctx.scene(), "Start"), &start);
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"menuPanel"});
    EXPECT_EQ(reports().size(), 1u) << "only the menu report so far";

    EXPECT_TRUE(start.Press());
    EXPECT_EQ(ShownPanels(), std::vector<std::string>{"gamePanel"});
}

TEST(Button, ActionNamesAreTheUIManagerButtonOperations) {
    const std::set<std::string_view> names(Button::ActionNames().begin(), Button::ActionNames().end());
    EXPECT_EQ(names, (std::set<std::string_view>{"StartGameButton", "RestartLevelButton", "NextLevelButton"}));
    for (std::string_view n : names) EXPECT_TRUE(Button::IsValidAction(n));
    // Names must match whole and by case: startGameButton differs from StartGameButton in its
    // first letter alone.
    for (std::string_view n : {"", "Start", "startGameButton", "Fail", "DisableAllPanels"})
        EXPECT_FALSE(Button::IsValidAction(n)) << n;
    EXPECT_TRUE(Text::IsValidBinding("levelNumber"));
    // An empty binding is accepted, whereas an empty action name is not.
    EXPECT_TRUE(Text::IsValidBinding(""));
    EXPECT_FALSE(Text::IsValidBinding("level"));
}

}  // namespace
}  // namespace yf::test

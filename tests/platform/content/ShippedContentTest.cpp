/*
 * Checks the content the program ships with, first as files and then as a running scene. The files
 * built into the program must match the content folder of the source tree in names and bytes. The
 * same content is then loaded, installed into an engine and opened, and the panels, camera target
 * and buttons of the first scene are inspected.
 */
#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "SceneTestContext.h"
#include "ShippedContent.h"
#include "core/Button.h"
#include "core/CameraManager.h"
#include "core/UIManager.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/EmbeddedContent.h"

namespace yf::test {
namespace {

TEST(ShippedContent, EmbeddedFilesAreTheContentFolder) {
    DirectorySource folder(std::string(YF_SOURCE_DIR) + "/content");
    const FileSource& embedded = EmbeddedContent();
    // The loop below walks the folder's list alone, so an extra embedded file would pass unseen
    // without this comparison.
    ASSERT_EQ(embedded.List(), folder.List());
    for (const std::string& path : folder.List()) EXPECT_EQ(embedded.Read(path), folder.Read(path)) << path;
    EXPECT_EQ(embedded.DisplayPath("game.json"), "content/game.json");
}

TEST(ShippedContent, LoadsWithTheGameComponentsAndWiresThePanels) {
    std::optional<ContentLibrary> library;
    ASSERT_TRUE(LoadShippedContent(library));
    // Stops the test before the index below would read from an empty list.
    ASSERT_FALSE(library->sceneNames().empty());
    EXPECT_EQ(library->sceneNames()[0], "Main");

    SceneTestContext ctx;
    library->InstallInto(ctx.engine);
    ctx.engine.LoadSceneNow(0);
    Scene& scene = ctx.scene();
    UIManager* ui = scene.FindObjectOfType<UIManager>();
    ASSERT_NE(ui, nullptr);
    // Comparing names as well as liveness catches two panels wired the wrong way round, where both
    // handles would still be alive.
    for (auto [panel, name] : {std::pair{ui->menuPanel, "menuPanel"},
                               {ui->gamePanel, "gamePanel"},
                               {ui->successPanel, "successPanel"},
                               {ui->failPanel, "failPanel"}}) {
        ASSERT_TRUE(panel.IsAlive()) << name;
        EXPECT_EQ(panel.Get()->name(), name);
    }
    CameraManager* camera = scene.FindObjectOfType<CameraManager>();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->cameraTarget.IsAlive());

    std::vector<std::pair<std::string, std::string>> buttons;
    scene.ForEachObject([&](GameObject& o) {
        for (Button* b : o.GetComponents<Button>()) {
            buttons.emplace_back(b->label, b->action);
            EXPECT_TRUE(Button::IsValidAction(b->action)) << b->action;
        }
    });
    // The order counts too: the pairs must come in the order in which ForEachObject visits the
    // objects.
    EXPECT_EQ(buttons,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Start", "StartGameButton"},
                  {"Next level", "NextLevelButton"},
                  {"Restart", "RestartLevelButton"}}));
    // A lost level offers a restart only: a second button would reload the first level all the same.
    std::vector<std::string> failButtons;
    scene.ForEachObject([&](GameObject& o) {
        if (o.transform().IsChildOf(ui->failPanel.Get()->transform()))
            for (Button* b : o.GetComponents<Button>()) failButtons.push_back(b->label);
    });
    EXPECT_EQ(failButtons, std::vector<std::string>{"Restart"});
}

}  // namespace
}  // namespace yf::test

/*
 * Reads the state of a running game into one plain value. A manager or camera that the scene lacks
 * leaves its field at the default, so a snapshot can be taken from any scene.
 */
#include "sim/GameSnapshot.h"

#include "core/GameManager.h"
#include "core/UIManager.h"
#include "level/LevelController.h"
#include "platform/engine/Engine.h"
#include "platform/input/Camera.h"
#include "platform/scene/Transform.h"

namespace yf::app {

std::string GameSnapshot::statusName() const {
    return gameStatus ? std::string(GameStatusName(*gameStatus)) : "none";
}

GameSnapshot GameSnapshot::Take(Engine& engine) {
    GameSnapshot s;
    Scene& scene = engine.scene();
    if (GameManager* gm = scene.FindObjectOfType<GameManager>()) s.gameStatus = gm->gameStatus;
    if (UIManager* ui = scene.FindObjectOfType<UIManager>()) s.panel = std::string(ui->ActivePanelName());
    s.objects = scene.objectCount();
    if (Camera* camera = Camera::main(scene)) s.camera = camera->transform().position();
    s.levelsWon = LevelController::levelsWon(engine.runState());
    s.level = LevelView::Take(engine);
    // Copied from the level view so the two agree; it stays 0 without a LevelController.
    s.levelIndex = s.level.templateIndex;
    return s;
}

}  // namespace yf::app

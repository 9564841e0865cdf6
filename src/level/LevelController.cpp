/*
 * Keeps two level clones in play, the current one and the next, and moves on by one at each win.
 * Start builds both and ties StartLevel to the game's start event. After a win NextLevel shifts
 * the handles, clones a further level and sends the camera on; OnCameraArrived then starts the new
 * level and has the won one removed. Clones are held by handles or Refs, which are checked before
 * use because the objects may be gone when a callback runs.
 */
#include "level/LevelController.h"

#include <algorithm>

#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "level/Level.h"
#include "level/LevelEndController.h"
#include "level/LevelRun.h"
#include "level/SpawnController.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/ContentCheck.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"
#include "platform/storage/IntStore.h"
#include "platform/tween/Tween.h"
#include "road/RoadController.h"

namespace yf {

namespace {
constexpr float kBehindEnemyTent = 15.0f;
constexpr Vector3 kNextLevelShift{0.0f, 0.0f, 3.0f};
constexpr float kCleanUpSeconds = 1.0f;

void SetRoadCalculation(bool on) {
    RoadController::WithInstance([on](RoadController& rc) { rc.enableCalculate = on; });
}
}  // namespace

void LevelController::Reflect(Reflector& r) {
    // Required: content with an empty list is rejected before the game runs.
    r.Field("levels", levels, true);
    r.Field("startOffset", startOffset);
}

void LevelController::CheckContent(ContentCheck& check) const {
    for (size_t i = 0; i < levels.size(); ++i) {
        const GameObject* root = check.Look(levels[i]);
        if (!root) continue;
        const std::string level = "level template \"" + levels[i].tpl->name() + "\"";
        // The chain reports at most one problem per template, the first that applies.
        if (!root->GetComponent<Level>())
            check.Invalid("levels", i, level + " has no Level component on its root: the level could never start or end");
        else if (!root->GetComponentInChildren<SpawnController>(true))
            check.Invalid("levels", i, level + " has no SpawnController: no enemy would ever come");
        else if (!root->GetComponentInChildren<LevelEndController>(true))
            check.Invalid("levels", i, level + " has no LevelEndController: the enemy could never win it");
        else if (root->GetComponentInChildren<LevelController>(true))
            // Each clone would start a sequence of its own and clone more levels, without end.
            check.Invalid("levels", i, level + " holds a LevelController: levels would clone levels without end");
    }
}

int LevelController::levelsWon(RunState& run) { return run.Get<LevelRun>().won; }

Vector3 LevelController::NextLevelPosition(Vector3 enemyTentPosition, Vector3 enemyTentForward) {
    // The shift is along the world's axes and does not turn with the tent. A tent at (0, 2, 50)
    // facing (0, 0, -1) gives z = 50 + 15 + 3 = 68 and, with the height dropped, (0, 0, 68).
    Vector3 p = enemyTentPosition - enemyTentForward * kBehindEnemyTent + kNextLevelShift;
    p.y = 0;
    return p;
}

void LevelController::Start() {
    IntStore& store = scene().store();
    // A stored index is set back to 0 before it is read, and a missing one reads as 0. The
    // sequence therefore begins at the first template, which agrees with levelIndex starting at 0.
    if (store.HasKey(kLevelIndexKey)) store.SetInt(kLevelIndexKey, 0);
    const int stored = store.GetInt(kLevelIndexKey, 0);
    // Nothing to play; validation refuses such content, so this only guards code-built scenes.
    if (levels.empty()) return;

    const int count = static_cast<int>(levels.size());
    // Must come before any template is picked by index. With five templates and an offset of 2, A
    // B C D E becomes C D E A B.
    if (const int offset = Mathf::WrapIndex(startOffset, count))
        std::rotate(levels.begin(), levels.begin() + offset, levels.end());
    const int first = Mathf::WrapIndex(stored, count);
    // With a single template both indices are 0, and the level is followed by another clone of
    // itself.
    nextLevelIndex = Mathf::WrapIndex(first + 1, count);

    GameObject& current = gameObject().scene().Clone(levels[static_cast<size_t>(first)], Vector3::zero(),
                                                     Quaternion::identity());
    current.transform().SetPosition(Vector3::zero());
    currentLevelTransform = current.handle();
    currentLevel = current.GetComponent<Level>();
    // Needs nextLevelIndex and currentLevel, so both are set before this call.
    nextLevelTransform = CloneNextLevel();

    RoadController::WithInstance([this](RoadController& rc) { rc.SetRoadController(CurrentPath()); });
    // The listener may outlive this controller, so it holds a Ref and checks it instead of
    // capturing this.
    Ref<LevelController> self = this;
    GameManager::WithInstance([self](GameManager& gm) {
        gm.OnGameStart.Add([self] {
            if (LevelController* lc = self.Get()) lc->StartLevel();
        });
    });
    // No arrival callback here: the first level waits for the game's start event, later ones for
    // the camera.
    if (Level* level = currentLevel.Get()) {
        const ObjectHandle point = level->cameraTarget;
        CameraManager::WithInstance([point](CameraManager& cm) { cm.MoveDirecktTarget(point); });
    }
}

void LevelController::StartLevel() {
    SetRoadCalculation(true);
    if (Level* level = currentLevel.Get()) level->StartLevel();
}

void LevelController::NextLevel() {
    if (levels.empty()) return;
    // Stays off while the path is swapped and the camera travels; OnCameraArrived turns it on
    // again.
    SetRoadCalculation(false);

    const int count = static_cast<int>(levels.size());
    // With three templates and levelIndex 2, levelIndex becomes 0 and nextLevelIndex 1.
    levelIndex = Mathf::WrapIndex(levelIndex + 1, count);
    nextLevelIndex = Mathf::WrapIndex(levelIndex + 1, count);
    ++scene().runState().Get<LevelRun>().won;

    // The order matters: the won level's handle is saved before it is overwritten, as
    // OnCameraArrived needs it for the clean-up.
    prevLevelTransform = currentLevelTransform;
    currentLevelTransform = nextLevelTransform;
    GameObject* current = currentLevelTransform.Get();
    currentLevel = current ? current->GetComponent<Level>() : nullptr;
    // currentLevel is already the new level here, so the fresh clone is measured on that level's
    // tent and not on the won one's.
    nextLevelTransform = CloneNextLevel();

    RoadController::WithInstance([this](RoadController& rc) { rc.SetRoadController(CurrentPath()); });

    Ref<LevelController> self = this;
    auto arrived = [self] {
        if (LevelController* lc = self.Get()) lc->OnCameraArrived();
    };
    const ObjectHandle point = currentLevel ? currentLevel->cameraTarget : ObjectHandle{};
    // Instance is empty only while the application quits; the change then ends here.
    CameraManager::WithInstance([&](CameraManager& cm) { cm.MoveCameraTarget(point, arrived); });
}

void LevelController::OnCameraArrived() {
    SetRoadCalculation(true);
    if (Level* level = currentLevel.Get()) level->StartLevel();
    // A copy, because another win within the delay would overwrite prevLevelTransform and the
    // wrong level would be removed.
    const ObjectHandle won = prevLevelTransform;
    tween::NewSequence(scene().tweens()).AppendInterval(kCleanUpSeconds).OnComplete([won] {
        if (GameObject* o = won.Get()) o->scene().Destroy(*o);
    });
}

ObjectHandle LevelController::CloneNextLevel() {
    // Both callers return early on an empty list, and nextLevelIndex has been wrapped to its size,
    // so the index is in range.
    GameObject& next = gameObject().scene().Clone(levels[static_cast<size_t>(nextLevelIndex)], Vector3::zero(),
                                                  Quaternion::identity());
    Level* level = currentLevel.Get();
    // Without a current enemy tent to measure from, the clone stays at the origin.
    if (MeshRenderer* tent = level ? level->enemyTentRenderer.Get() : nullptr)
        next.transform().SetPosition(NextLevelPosition(tent->transform().position(), tent->transform().forward()));
    return next.handle();
}

Ref<Path> LevelController::CurrentPath() const {
    Level* level = currentLevel.Get();
    return level ? level->path : Ref<Path>{};
}

}  // namespace yf

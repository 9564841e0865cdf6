/*
 * Runs one level from its start to its result. StartLevel lets the tanks move and starts the
 * spawner; ChangeTentColor closes the level and hands over to a routine that blends the losing
 * side's colours into the winner's, one step per frame. The routine resolves its renderers anew at
 * each step, so one that disappears midway is simply skipped.
 */
#include "level/Level.h"

#include <algorithm>
#include <vector>

#include "core/GameManager.h"
#include "level/LevelController.h"
#include "level/SpawnController.h"
#include "platform/math/Color.h"
#include "platform/path/Path.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace yf {

namespace {
constexpr const char* kColorProperty = "_BaseColor";
constexpr float kColorSeconds = 3.0f;
// In the flag's local space, and the same for either side's flag.
constexpr Vector3 kFlagBobPosition{-1.0f, 0.5f, 0.0f};
constexpr float kFlagBobSeconds = 0.75f;

// Reads go through the renderer's own instances too, so the shared asset is never touched.
Color ColorOf(const Ref<MeshRenderer>& renderer, size_t index) {
    // Without a renderer or a material the result is a default Color, so the blend still has a
    // value to work with.
    MeshRenderer* r = renderer.Get();
    Material* m = r ? r->material(index) : nullptr;
    return m ? m->GetColor(kColorProperty) : Color{};
}

void SetColorOf(const Ref<MeshRenderer>& renderer, size_t index, Color color) {
    MeshRenderer* r = renderer.Get();
    if (Material* m = r ? r->material(index) : nullptr) m->SetColor(kColorProperty, color);
}

Color LerpColor(Color from, Color to, float t) { return from + (to - from) * t; }
}  // namespace

void Level::Reflect(Reflector& r) {
    r.Field("path", path, true);
    r.Field("enemyTentRenderer", enemyTentRenderer, true);
    r.Field("baseTentRenderer", baseTentRenderer, true);
    r.Field("enemyFlagRenderer", enemyFlagRenderer, true);
    r.Field("baseFlagRenderer", baseFlagRenderer, true);
    r.Field("cameraTarget", cameraTarget, true);
}

void Level::Start() {
    enableMovement = false;
    isDone = false;
}

void Level::StartLevel() {
    enableMovement = true;
    if (SpawnController* spawner = gameObject().GetComponentInChildren<SpawnController>()) spawner->StartSpawn();
}

void Level::ChangeTentColor(bool isSuccess) {
    // The first result stands: a tent hit or an enemy arriving later can neither start a second
    // blend nor report a second result.
    if (isDone) return;
    enableMovement = false;
    isDone = true;
    StartRoutine(TentChangeColorRoutine(isSuccess));
    // A loss is reported at once, while the colours still change; a win is reported by the routine
    // when the blend is over.
    if (!isSuccess) GameManager::WithInstance([](GameManager& gm) { gm.Fail(); });
}

Routine Level::TentChangeColorRoutine(bool isSuccess) {
    // The losing side takes on the winner's colours: the enemy's on a win, the player's on a loss.
    const Ref<MeshRenderer> changingTent = isSuccess ? enemyTentRenderer : baseTentRenderer;
    const Ref<MeshRenderer> winningTent = isSuccess ? baseTentRenderer : enemyTentRenderer;
    const Ref<MeshRenderer> changingFlag = isSuccess ? enemyFlagRenderer : baseFlagRenderer;
    const Ref<MeshRenderer> winningFlag = isSuccess ? baseFlagRenderer : enemyFlagRenderer;

    float timer = 0;
    std::vector<Color> startColors;
    std::vector<Color> endColors;
    // Both ends of the blend are read before the first write. Reading the changing side again at
    // each step would blend from an already blended colour.
    const Color flagStartColor = ColorOf(changingFlag, 0);
    const Color flagEndColor = ColorOf(winningFlag, 0);
    // The enemy tent's material count decides for both cases; the base tent has at least as many.
    const size_t tentMaterials = enemyTentRenderer ? enemyTentRenderer->materialCount() : 0;
    for (size_t i = 0; i < tentMaterials; ++i) {
        startColors.push_back(ColorOf(changingTent, i));
        endColors.push_back(ColorOf(winningTent, i));
    }
    // Two yoyo loops take the flag to the bob position and back in 2 * 0.75 = 1.5 seconds, half
    // the time of the blend. The routine does not wait for it.
    if (MeshRenderer* flag = changingFlag.Get())
        tween::LocalMove(flag->transform(), kFlagBobPosition, kFlagBobSeconds).SetLoops(2, LoopType::Yoyo);

    while (true) {
        // The step that reached 1 wrote the end colours; the hand-over comes a frame later.
        if (timer >= 1.0f) {
            if (isSuccess) LevelController::WithInstance([](LevelController& lc) { lc.NextLevel(); });
            co_return;
        }
        // timer is a fraction of the blend, not seconds: a deltaTime of 0.03 adds 0.03 / 3 = 0.01.
        timer += scene().time().deltaTime / kColorSeconds;
        // The last step may pass 1, as in 0.995 + 0.01 = 1.005; the clamp keeps the colours from
        // overshooting.
        const float t = std::clamp(timer, 0.0f, 1.0f);
        for (size_t i = 0; i < tentMaterials; ++i)
            SetColorOf(changingTent, i, LerpColor(startColors[i], endColors[i], t));
        SetColorOf(changingFlag, 0, LerpColor(flagStartColor, flagEndColor, t));
        co_await NextFrame();
    }
}

}  // namespace yf

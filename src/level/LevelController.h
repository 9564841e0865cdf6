#pragma once

#include <vector>

#include "core/Singleton.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectTemplate.h"

namespace yf {

class Level;

// Turns the list of level templates into an endless sequence inside one scene: the current level
// and the next one, already placed behind the current enemy tent, stand in the scene.
class LevelController : public Singleton<LevelController> {
    YF_COMPONENT(LevelController)
public:
    static constexpr const char* kLevelIndexKey = "LevelIndex";

    void Reflect(Reflector& r) override;
    void Start() override;

    void StartLevel();
    void NextLevel();

    // Where the next level's clone goes, measured on the current level's enemy tent.
    static Vector3 NextLevelPosition(Vector3 enemyTentPosition, Vector3 enemyTentForward);

    const std::vector<TemplateRef>& levelTemplates() const { return levels; }

    Ref<Level> currentLevel;
    int levelIndex = 0;
    int nextLevelIndex = 0;
    ObjectHandle currentLevelTransform;
    ObjectHandle nextLevelTransform;
    ObjectHandle prevLevelTransform;

private:
    std::vector<TemplateRef> levels;
};

}  // namespace yf

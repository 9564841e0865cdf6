#pragma once

#include <vector>

#include "core/Singleton.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/ObjectTemplate.h"

namespace yf {

class Level;
class Path;

// Turns the list of level templates into an endless sequence inside one scene: the current level
// and the next one, already placed behind the current enemy tent, stand in the scene.
class LevelController : public Singleton<LevelController> {
    YF_COMPONENT(LevelController)
public:
    static constexpr const char* kLevelIndexKey = "LevelIndex";

    void Reflect(Reflector& r) override;
    void Start() override;
    // Each level template must be one the game can play to its end: a Level on its root, a
    // SpawnController that sends the enemy and a LevelEndController where the enemy wins, and no
    // LevelController of its own.
    void CheckContent(ContentCheck& check) const override;

    void StartLevel();
    void NextLevel();

    // Where the next level's clone goes, measured on the current level's enemy tent.
    static Vector3 NextLevelPosition(Vector3 enemyTentPosition, Vector3 enemyTentForward);

    const std::vector<TemplateRef>& levelTemplates() const { return levels; }
    // Levels won in this run, over every scene load (a restart does not reset it); the
    // simulator reports it. A new Engine starts a new run.
    static int levelsWon(RunState& run);

    // The template played first: the list is read rotated by this many places when the sequence
    // is set up, so levelIndex 0 is that template. The shipped content leaves it at 0; design runs
    // set it for one run with a setting override, which every restart of that run builds again.
    int startOffset = 0;
    Ref<Level> currentLevel;
    int levelIndex = 0;
    int nextLevelIndex = 0;
    ObjectHandle currentLevelTransform;
    ObjectHandle nextLevelTransform;
    ObjectHandle prevLevelTransform;

private:
    // The end of the camera glide: the new level starts and the won one goes a second later.
    void OnCameraArrived();
    // Clones template nextLevelIndex and places it behind the current level's enemy tent.
    ObjectHandle CloneNextLevel();
    Ref<Path> CurrentPath() const;

    std::vector<TemplateRef> levels;
};

}  // namespace yf

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "autoplay/Autoplayer.h"
#include "sim/LevelView.h"

namespace yf::app {

// The long soak: the autoplayer wins level after level, and each time a won level's clone has gone
// the scene's objects are counted. Bullets, explosions, dead soldiers, wrecks and projector targets
// that outlived their fights would make the counts at the same template of the level list grow.
class SoakPlayer : public SimPlayer {
public:
    explicit SoakPlayer(AutoplaySettings settings) : player_(std::move(settings)) {}

    void Begin(SimRunner& runner) override { player_.Begin(runner); }
    void AfterFrame(SimRunner& runner, LazySnapshot& snapshot) override;
    void InputPhase(SimRunner& runner) override { player_.InputPhase(runner); }
    std::optional<std::string> Finished() const override { return player_.Finished(); }
    std::optional<double> DefaultSeconds() const override { return player_.DefaultSeconds(); }
    bool Succeeded() const override { return player_.Succeeded(); }
    void AddToSummary(nlohmann::ordered_json& summary) const override;

private:
    struct Sample {
        int levelsWon = 0;
        int levelIndex = 0;
        double time = 0;
        ObjectCounts counts;
    };

    Autoplayer player_;
    int wins_ = 0;
    // A level was won and its clone is still in the scene.
    bool waiting_ = false;
    std::vector<Sample> samples_;
};

}  // namespace yf::app

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autoplay/Autoplayer.h"
#include "sim/LevelView.h"
#include "platform/scene/Handle.h"

namespace yf::app {

// The long soak: the autoplayer wins level after level, and each time a won level's clone has gone
// the scene's objects are counted. Bullets, explosions, dead soldiers, wrecks and projector targets
// that outlived their fights would make the counts at the same template of the level list grow.
// With restarts, each level is first lost on purpose (nothing is swiped), restarted from the fail
// panel, started again from the menu and then won: a scene reload per level.
class SoakPlayer : public SimPlayer {
public:
    SoakPlayer(AutoplaySettings settings, bool restarts)
        : player_(settings), restarts_(restarts), secondsPerLevel_(settings.secondsPerLevel) {}

    void Begin(SimRunner& runner) override { player_.Begin(runner); }
    void AfterFrame(SimRunner& runner, LazySnapshot& snapshot) override;
    void InputPhase(SimRunner& runner) override;
    std::optional<std::string> Finished() const override;
    std::optional<double> DefaultSeconds() const override { return player_.DefaultSeconds(); }
    bool Succeeded() const override { return !finished_ && player_.Succeeded(); }
    void AddToSummary(nlohmann::ordered_json& summary) const override;
    // Its own presses are buttons'; the pointer is the autoplayer's.
    bool MayPressAndReleaseTogether(uint64_t frame) const override { return player_.MayPressAndReleaseTogether(frame); }

private:
    struct Sample {
        int levelsWon = 0;
        int levelIndex = 0;
        double time = 0;
        ObjectCounts counts;
    };

    // Restarts: what the soak does itself while the autoplayer waits.
    void Lose(SimRunner& runner, const GameSnapshot& game);
    // The label of the first interactable button with this action, if any.
    static std::optional<std::string> ButtonFor(SimRunner& runner, std::string_view action);
    // Resident memory of the process in KiB (0 where it cannot be read); progress lines only, as
    // it differs from run to run.
    static long ResidentKiB();

    Autoplayer player_;
    bool restarts_ = false;
    // The current level is still to be lost; the autoplayer takes over once it has restarted.
    bool losing_ = false;
    ObjectHandle lostLevel_;
    double losingSince_ = 0;
    double secondsPerLevel_ = 0;
    // The button to press in the next input phase, and whether it is the restart.
    std::optional<std::string> press_;
    bool pressRestarts_ = false;
    std::optional<std::string> finished_;
    int restartsDone_ = 0;
    int wins_ = 0;
    // A level was won and its clone is still in the scene.
    bool waiting_ = false;
    std::vector<Sample> samples_;
};

}  // namespace yf::app

#include "autoplay/SoakPlayer.h"

#include <algorithm>
#include <fstream>
#include <map>

#include <unistd.h>

#include "core/Button.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include "sim/SimOutput.h"
#include "platform/engine/Engine.h"

namespace yf::app {

namespace {
// The current level and the one waiting behind it; a third is the won level before its clean-up.
constexpr size_t kLevelsStanding = 2;
// A progress line on standard error after this many won levels.
constexpr size_t kProgressEvery = 50;
}  // namespace

void SoakPlayer::AfterFrame(SimRunner& runner, LazySnapshot& snapshot) {
    const GameSnapshot& game = snapshot.get();
    if (!losing_) player_.AfterFrame(runner, snapshot);
    // Once the autoplayer has won what it was to win, no further level is begun.
    if (restarts_ && !player_.Finished()) Lose(runner, game);
    if (game.levelsWon > wins_) {
        wins_ = game.levelsWon;
        waiting_ = true;
    }
    if (!waiting_) return;
    ObjectCounts counts = ObjectCounts::Take(runner.engine());
    if (counts.levelClones > kLevelsStanding) return;
    waiting_ = false;
    samples_.push_back({game.levelsWon, game.levelIndex, runner.engine().time(), counts});
    if (samples_.size() % kProgressEvery == 0)
        runner.Message("soak: " + std::to_string(samples_.size()) + " levels won, " + std::to_string(restartsDone_) +
                       " restarts, " + std::to_string(counts.total) + " objects, resident memory " +
                       std::to_string(ResidentKiB()) + " KiB");
}

std::optional<std::string> SoakPlayer::Finished() const {
    if (finished_) return finished_;
    std::optional<std::string> why = player_.Finished();
    // The last won level is counted too, once its clone has gone.
    if (why && *why == "won" && waiting_) return std::nullopt;
    return why;
}

void SoakPlayer::Lose(SimRunner& runner, const GameSnapshot& game) {
    const LevelView& level = game.level;
    // A level met for the first time, after its predecessor was won, is lost first.
    if (!losing_ && level.present && level.levelObject && level.levelObject != lostLevel_ &&
        game.gameStatus != GameStatus::FAIL && !level.done) {
        losing_ = true;
        lostLevel_ = level.levelObject;
        losingSince_ = runner.engine().time();
    }
    if (!losing_ || press_) return;
    // A level that nobody loses (its soldiers never reach the base) would hold the soak for ever.
    if (runner.engine().time() - losingSince_ > secondsPerLevel_) {
        runner.Message("soak: the level is not lost " + std::to_string(static_cast<int>(secondsPerLevel_)) +
                       " s after it came; stopping");
        finished_ = "level time limit";
        return;
    }
    if (game.gameStatus == GameStatus::FAIL && game.panel == "failPanel") {
        press_ = ButtonFor(runner, "RestartLevelButton");
        pressRestarts_ = true;
    } else if (game.gameStatus == GameStatus::MENU && game.panel == "menuPanel") {
        press_ = ButtonFor(runner, "StartGameButton");
        pressRestarts_ = false;
    } else if (game.gameStatus == GameStatus::PLAY && level.levelObject != lostLevel_ && restartsDone_ > 0) {
        // The restarted level plays: the autoplayer wins it, and this level counts as lost.
        losing_ = false;
        lostLevel_ = level.levelObject;
    }
}

std::optional<std::string> SoakPlayer::ButtonFor(SimRunner& runner, std::string_view action) {
    std::optional<std::string> label;
    runner.engine().scene().ForEachObject([&](GameObject& o) {
        for (Button* b : o.GetComponents<Button>())
            if (!label && b->action == action && b->interactable()) label = b->label;
    });
    return label;
}

void SoakPlayer::InputPhase(SimRunner& runner) {
    if (press_) {
        const std::string label = *press_;
        press_.reset();
        nlohmann::ordered_json fields;
        fields["event"] = "soak";
        fields["press"] = label;
        bool done = false;
        runner.Act(fields, [&] { return done = runner.feed().Press(label); });
        if (done && pressRestarts_) ++restartsDone_;
    }
    if (!losing_) player_.InputPhase(runner);
}

long SoakPlayer::ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void SoakPlayer::AddToSummary(nlohmann::ordered_json& summary) const {
    player_.AddToSummary(summary);
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    // Growth: the most a later count exceeds the first one taken at the same template.
    std::map<int, size_t> first;
    long growth = 0;
    for (const Sample& s : samples_) {
        const ObjectCounts& c = s.counts;
        samples.push_back({{"levelsWon", s.levelsWon},
                           {"levelIndex", s.levelIndex},
                           {"t", PrintedTime(s.time)},
                           {"objects", c.total},
                           {"soldiers", c.soldiers},
                           {"soldierUnits", c.soldierUnits},
                           {"bullets", c.bullets},
                           {"explosions", c.explosions}});
        auto [it, fresh] = first.emplace(s.levelIndex, c.total);
        if (!fresh) growth = std::max(growth, static_cast<long>(c.total) - static_cast<long>(it->second));
    }
    summary["soak"] = {{"levels", samples_.size()},
                       {"restarts", restartsDone_},
                       {"growth", growth},
                       {"samples", std::move(samples)}};
}

}  // namespace yf::app

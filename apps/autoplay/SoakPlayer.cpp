#include "autoplay/SoakPlayer.h"

#include <algorithm>
#include <map>

#include "sim/SimOutput.h"
#include "platform/engine/Engine.h"

namespace yf::app {

namespace {
// The current level and the one waiting behind it; a third is the won level before its clean-up.
constexpr size_t kLevelsStanding = 2;
}  // namespace

void SoakPlayer::AfterFrame(SimRunner& runner, LazySnapshot& snapshot) {
    player_.AfterFrame(runner, snapshot);
    const GameSnapshot& game = snapshot.get();
    if (game.levelsWon > wins_) {
        wins_ = game.levelsWon;
        waiting_ = true;
    }
    if (!waiting_) return;
    ObjectCounts counts = ObjectCounts::Take(runner.engine());
    if (counts.levelClones > kLevelsStanding) return;
    waiting_ = false;
    samples_.push_back({game.levelsWon, game.levelIndex, runner.engine().time(), counts});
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
    summary["soak"] = {{"levels", samples_.size()}, {"growth", growth}, {"samples", std::move(samples)}};
}

}  // namespace yf::app

#pragma once

namespace yf {

// The level sequence's values that belong to one run and outlive its scene loads; kept in the
// run state (`scene().runState().Get<LevelRun>()`), so a new engine starts from zero.
struct LevelRun {
    // Levels won in this run, over every scene load (a restart does not reset it).
    int won = 0;
};

}  // namespace yf

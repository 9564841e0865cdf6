#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/GameSnapshot.h"
#include "platform/engine/Analytics.h"

namespace yf::app {

struct SimResult;

// Game times as printed: rounded to the microsecond, so a time reads 0.2 rather than the sum of
// 1/240 s frames in binary; far finer than a frame, so distinct frames stay distinct.
double PrintedTime(double seconds);
// Positions, distances and health as printed: rounded to a thousandth (a millimetre of the world).
double PrintedAmount(double value);

// One line of JSON; text that is not UTF-8 (a script may hold any bytes) is printed with
// replacement characters rather than failing.
std::string JsonLine(const nlohmann::ordered_json& j);

// {"t", "report", "arg" when present}.
nlohmann::ordered_json ReportJson(const Analytics::Report& report);
// The summary the simulator prints: status, panel, time, frames, levelsWon, levelIndex, objects,
// stoppedBy, outcome, levelName, objectsByKind, stateHash, reports, then the player's keys.
nlohmann::ordered_json SummaryJson(const SimResult& result);
// One trace line per frame: frame, t, status, panel, objects; with a level sequence also level,
// levelsWon, tanks, units and fight.
nlohmann::ordered_json FrameJson(uint64_t frame, double time, const GameSnapshot& game);

}  // namespace yf::app

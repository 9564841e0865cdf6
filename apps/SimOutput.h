#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "GameSnapshot.h"
#include "platform/Analytics.h"

namespace yf::app {

struct SimResult;

// Game times as printed: rounded to the microsecond, so a time reads 0.2 rather than the sum of
// 1/240 s frames in binary; far finer than a frame, so distinct frames stay distinct.
double PrintedTime(double seconds);

// One line of JSON; text that is not UTF-8 (a script may hold any bytes) is printed with
// replacement characters rather than failing.
std::string JsonLine(const nlohmann::ordered_json& j);

// {"t", "report", "arg" when present}.
nlohmann::ordered_json ReportJson(const Analytics::Report& report);
// The summary the simulator prints: status, panel, time, frames, levelsWon, levelIndex, objects,
// stoppedBy, reports.
nlohmann::ordered_json SummaryJson(const SimResult& result);
// One trace line per frame: frame, t, status, panel, objects.
nlohmann::ordered_json FrameJson(uint64_t frame, double time, const GameSnapshot& game);

}  // namespace yf::app

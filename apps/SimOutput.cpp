/*
 * Builds the JSON that the simulator prints and traces. The builders for reports, the summary and
 * frames round their times through PrintedTime, and JsonLine turns a finished object into text.
 */
#include "SimOutput.h"

#include <cmath>

#include "SimRunner.h"

namespace yf::app {

std::string JsonLine(const nlohmann::ordered_json& j) {
    // An indent of -1 puts everything on one line, which keeps a trace at one object per line.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A frame of 1/240 s is 4166.67 microseconds, so it prints as 0.004167.
double PrintedTime(double seconds) { return std::round(seconds * 1e6) / 1e6; }

nlohmann::ordered_json ReportJson(const Analytics::Report& report) {
    // The ordered type keeps keys as inserted, so statement order is output order.
    nlohmann::ordered_json j;
    j["t"] = PrintedTime(report.t);
    j["report"] = report.report;
    if (report.arg) j["arg"] = *report.arg;
    return j;
}

nlohmann::ordered_json SummaryJson(const SimResult& result) {
    nlohmann::ordered_json j;
    j["status"] = result.game.statusName();
    j["panel"] = result.game.panel;
    j["time"] = PrintedTime(result.time);
    j["frames"] = result.frames;
    j["levelsWon"] = result.game.levelsWon;
    j["levelIndex"] = result.game.levelIndex;
    j["objects"] = result.game.objects;
    j["stoppedBy"] = result.stoppedBy;
    nlohmann::ordered_json reports = nlohmann::ordered_json::array();
    for (const Analytics::Report& r : result.reports) reports.push_back(ReportJson(r));
    j["reports"] = std::move(reports);
    return j;
}

nlohmann::ordered_json FrameJson(uint64_t frame, double time, const GameSnapshot& game) {
    nlohmann::ordered_json j;
    j["frame"] = frame;
    j["t"] = PrintedTime(time);
    j["status"] = game.statusName();
    j["panel"] = game.panel;
    j["objects"] = game.objects;
    return j;
}

}  // namespace yf::app

/*
 * Builds the JSON that a run prints: a line per report, a line per frame and the final summary.
 * The ordered JSON type keeps keys in the order they are assigned, so the order of statements here
 * is the order in the output. Times and world amounts are rounded before they are stored, which
 * hides differences too small to matter. SimRunner compares frame text when it traces changes
 * only, so rounding also decides what counts as a change.
 */
#include "sim/SimOutput.h"

#include <cmath>

#include "sim/SimRunner.h"

namespace yf::app {

std::string JsonLine(const nlohmann::ordered_json& j) {
    // An indent of -1 puts everything on one line, and line breaks inside strings come out
    // escaped, so one value is one line.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

double PrintedTime(double seconds) { return std::round(seconds * 1e6) / 1e6; }

double PrintedAmount(double value) {
    // For -0.0004 the product -0.4 rounds to -0.0, which equals 0 and is returned as plain 0.0.
    double r = std::round(value * 1e3) / 1e3;
    // -0.0 would print as "-0.0"; a value that rounds to nothing is nothing.
    return r == 0 ? 0.0 : r;
}

nlohmann::ordered_json ReportJson(const Analytics::Report& report) {
    nlohmann::ordered_json j;
    j["t"] = PrintedTime(report.t);
    j["report"] = report.report;
    if (report.arg) j["arg"] = *report.arg;
    return j;
}

// In the outcome a failure outranks earlier wins: two levels won and then FAIL on show reads
// "lost".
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
    // A run ends lost while the game shows its failure; a restart that plays on clears it.
    j["outcome"] = result.game.gameStatus == GameStatus::FAIL ? "lost" : result.game.levelsWon > 0 ? "won" : "none";
    j["levelName"] = result.game.level.templateName;
    // The current level's tanks that have turned onto its road, driving or arrived.
    nlohmann::ordered_json roadTanks = nlohmann::ordered_json::array();
    for (const TankView& t : result.game.level.tanks)
        if (t.state == TankState::ON_ROAD || t.state == TankState::ARRIVED) roadTanks.push_back(t.name);
    j["roadTanks"] = std::move(roadTanks);
    const ObjectCounts& c = result.counts;
    j["objectsByKind"] = {{"tanks", c.tanks},         {"soldiers", c.soldiers},
                          {"soldierUnits", c.soldierUnits}, {"bullets", c.bullets},
                          {"explosions", c.explosions}, {"levelClones", c.levelClones},
                          {"total", c.total}};
    j["stateHash"] = result.stateHash;
    // Starts as an array because a default value is null; a run without reports prints [].
    nlohmann::ordered_json reports = nlohmann::ordered_json::array();
    for (const Analytics::Report& r : result.reports) reports.push_back(ReportJson(r));
    j["reports"] = std::move(reports);
    // Only a run whose script failed has the key, so a passing run's summary reads as before.
    if (!result.failedLines.empty()) j["failedLines"] = result.failedLines;
    // The player's keys come last, but one that matches a key above replaces that value in its old
    // place. With no extra keys the loop does nothing.
    for (auto it = result.extra.begin(); it != result.extra.end(); ++it) j[it.key()] = it.value();
    return j;
}

namespace {

// Three numbers in braces make an array, [x, y, z].
nlohmann::ordered_json Printed(Vector3 v) { return {PrintedAmount(v.x), PrintedAmount(v.y), PrintedAmount(v.z)}; }

}  // namespace

nlohmann::ordered_json FrameJson(uint64_t frame, double time, const GameSnapshot& game) {
    nlohmann::ordered_json j;
    j["frame"] = frame;
    j["t"] = PrintedTime(time);
    j["status"] = game.statusName();
    j["panel"] = game.panel;
    j["objects"] = game.objects;
    j["camera"] = game.camera ? Printed(*game.camera) : nlohmann::ordered_json(nullptr);
    const LevelView& level = game.level;
    // Without a level the keys below are absent, not null, so a reader has to test for them.
    if (!level.present) return j;
    j["level"] = level.templateIndex;
    j["levelsWon"] = game.levelsWon;
    nlohmann::ordered_json tanks = nlohmann::ordered_json::array();
    for (const TankView& t : level.tanks) {
        nlohmann::ordered_json tank;
        tank["name"] = t.name;
        tank["pos"] = Printed(t.position);
        tank["yaw"] = PrintedAmount(t.yaw());
        const std::optional<float> turretYaw = t.turretYaw();
        tank["turretYaw"] = turretYaw ? nlohmann::ordered_json(PrintedAmount(*turretYaw)) : nlohmann::ordered_json(nullptr);
        tank["state"] = TankStateName(t.state);
        tank["health"] = PrintedAmount(t.health);
        tanks.push_back(std::move(tank));
    }
    j["tanks"] = std::move(tanks);
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    for (const UnitView& u : level.units) {
        nlohmann::ordered_json unit;
        // Unmeasured is not "at the base": null, never 0.
        unit["distance"] = u.distance ? nlohmann::ordered_json(PrintedAmount(*u.distance)) : nlohmann::ordered_json(nullptr);
        unit["soldiers"] = u.soldiers;
        units.push_back(std::move(unit));
    }
    j["units"] = std::move(units);
    // Once there is a level the key is there in each line, with null standing for no fight.
    if (level.fight)
        j["fight"] = {{"tank", level.fight->tank}, {"unit", level.fight->unit}};
    else
        j["fight"] = nullptr;
    // Keyed by role: if two markers share a role, the later one's colors replace the earlier
    // one's.
    nlohmann::ordered_json colors = nlohmann::ordered_json::object();
    for (const MarkerColors& m : level.markers) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Color& c : m.colors)
            list.push_back({PrintedAmount(c.r), PrintedAmount(c.g), PrintedAmount(c.b), PrintedAmount(c.a)});
        colors[m.role] = std::move(list);
    }
    j["colors"] = std::move(colors);
    return j;
}

}  // namespace yf::app

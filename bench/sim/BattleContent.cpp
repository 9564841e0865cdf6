/*
 * Serves the embedded content with one level template swapped for a generated battle. The
 * constructor parses the shipped template, BattleLevel edits a copy of it, and the resulting text
 * is kept in replaced_. Read looks there first and otherwise falls through to the embedded files,
 * while List passes straight through because the replaced path is a shipped one.
 */
#include "BattleContent.h"

#include <nlohmann/json.hpp>

#include "platform/content/EmbeddedContent.h"

namespace yf::bench {

namespace {

constexpr const char* kLevelPath = "templates/Level1.json";
// The road controller's spacing of tanks in the shipped scene: a column this close is held
// back as it would be on a level.
constexpr float kTankSpacing = 6.0f;
// Road beyond the leading tank, where the units come from.
constexpr float kRoadAhead = 20.0f;

nlohmann::json Point(float x, float y, float z) { return nlohmann::json::array({x, y, z}); }

// Rebuilds the root's children by name and keeps unlisted ones unchanged. Edits reach components
// by index, so they rely on the template's component order.
nlohmann::json BattleLevel(const nlohmann::json& shipped, int tanks, int units) {
    nlohmann::json level = shipped;
    nlohmann::json& root = level["root"];
    // Ten tanks give 6 * 9 + 20 = 74 units of road.
    const float length = kTankSpacing * static_cast<float>(tanks - 1) + kRoadAhead;
    nlohmann::json children = nlohmann::json::array();
    for (nlohmann::json child : root["children"]) {
        const std::string name = child["name"];
        if (name == "Road") {
            child["components"][0]["points"] =
                nlohmann::json::array({Point(0, 0, -2), Point(0, 0, length / 3), Point(0, 0, 2 * length / 3),
                                       Point(0, 0, length)});
        } else if (name == "RoadSurface") {
            child["children"] = nlohmann::json::array();
        } else if (name == "RoadTriggerBottom") {
            // Centred on the road and 4 longer than it: for length 74 it covers z from -2 to 76.
            child["position"] = Point(0, 1, length / 2);
            child["components"][0]["size"] = Point(4, 2, length + 4);
        } else if (name == "RoadTriggerSide") {
            // Skips the push_back below, so the battle has no side triggers.
            continue;
        } else if (name == "EndTrigger") {
            child["position"] = Point(0, 1, -8);
        } else if (name == "Spawner") {
            nlohmann::json times = nlohmann::json::array();
            // Releases are 0.05 s apart, so 50 units have their last at 2.45 s.
            for (int i = 0; i < units; ++i) times.push_back(0.05 * i);
            child["components"][0]["spawnTimes"] = times;
        } else if (name == "Yard") {
            nlohmann::json yard = nlohmann::json::array();
            for (int i = 0; i < tanks; ++i) {
                // Every tank is a copy of the yard's first, which is why the new list is built
                // apart and assigned only after the loop.
                nlohmann::json tank = child["children"][0];
                tank["name"] = "Tank_" + std::to_string(i + 1);
                tank["position"] = Point(0, 0, kTankSpacing * static_cast<float>(i));
                tank["rotation"] = Point(0, 0, 0);
                yard.push_back(tank);
            }
            child["children"] = yard;
        }
        children.push_back(child);
    }
    root["children"] = children;
    return level;
}

}  // namespace

BattleContent::BattleContent(int tanks, int units) {
    // value() throws if the template is absent, and parse throws on malformed JSON.
    const nlohmann::json shipped = nlohmann::json::parse(EmbeddedContent().Read(kLevelPath).value());
    replaced_[kLevelPath] = BattleLevel(shipped, tanks, units).dump();
}

std::optional<std::string> BattleContent::Read(const std::string& path) const {
    if (auto it = replaced_.find(path); it != replaced_.end()) return it->second;
    return EmbeddedContent().Read(path);
}

std::vector<std::string> BattleContent::List() const { return EmbeddedContent().List(); }

std::string BattleContent::DisplayPath(const std::string& path) const { return "battle:" + path; }

}  // namespace yf::bench

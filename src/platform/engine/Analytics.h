#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace yf {

// Receives the game's analytics reports. Every report is kept in memory (the simulator prints
// them) and, when a file is set, written as one JSON line: {"t": game time, "report": name, "arg": n}.
class Analytics {
public:
    struct Report {
        double t = 0;
        std::string report;
        std::optional<int> arg;
    };

    void Send(double gameTime, std::string report, std::optional<int> arg = std::nullopt);
    // Opens (truncates) the JSON-lines file; false if it cannot be opened.
    bool OpenFile(const std::string& path);
    const std::vector<Report>& reports() const { return reports_; }
    static std::string ToJson(const Report& r);

private:
    std::vector<Report> reports_;
    std::ofstream file_;
};

}  // namespace yf

#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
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
    // Writes the lines to a stream the caller keeps open (standard output) instead of a file.
    void WriteTo(std::ostream& stream);
    // False once a line could not be written (a full disk, /dev/full): the file is incomplete.
    bool writeOk() const { return writeOk_; }
    const std::vector<Report>& reports() const { return reports_; }
    static std::string ToJson(const Report& r);

private:
    std::vector<Report> reports_;
    std::unique_ptr<std::ofstream> file_;
    std::ostream* out_ = nullptr;
    bool writeOk_ = true;
};

}  // namespace yf

#pragma once

#include <string>
#include <vector>

namespace yf {

// One fault in the content: the file as messages name it ("content/templates/Tank.json"), a JSON
// pointer into it ("/root/components/2/fireRate"; empty for the whole file) and what is wrong.
struct ContentError {
    std::string file;
    std::string jsonPath;
    std::string message;

    // "file: /json/path: message", or "file: message" for the whole file.
    std::string ToString() const;
    bool operator==(const ContentError&) const = default;
};

// Drops repeats (a template built standalone and again inside another reports its faults twice),
// keeping the first of each in order.
void RemoveDuplicateErrors(std::vector<ContentError>& errors);

}  // namespace yf

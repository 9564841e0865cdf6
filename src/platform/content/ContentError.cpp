/*
 * Turns a content fault into one line of text, and filters a fault list by file, path and message
 * together.
 */
#include "platform/content/ContentError.h"

#include <set>
#include <tuple>

namespace yf {

std::string ContentError::ToString() const {
    std::string out = file;
    out += ": ";
    if (!jsonPath.empty()) {
        out += jsonPath;
        out += ": ";
    }
    out += message;
    return out;
}

void RemoveDuplicateErrors(std::vector<ContentError>& errors) {
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    std::vector<ContentError> kept;
    // The set holds its own copies of the strings, so moving `e` out afterwards leaves its key
    // intact.
    for (ContentError& e : errors)
        if (seen.insert({e.file, e.jsonPath, e.message}).second) kept.push_back(std::move(e));
    errors = std::move(kept);
}

}  // namespace yf

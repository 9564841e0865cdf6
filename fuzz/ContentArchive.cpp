/*
 * Splits one text into a map of files in a single pass over its lines, with `current` pointing at
 * the file being filled.
 */
#include "ContentArchive.h"

namespace yf::fuzz {

std::map<std::string, std::string> UnpackContent(std::string_view archive) {
    constexpr std::string_view kHeader = "=== ";
    std::map<std::string, std::string> files;
    std::string* current = nullptr;
    size_t at = 0;
    while (at < archive.size()) {
        size_t end = archive.find('\n', at);
        std::string_view line = archive.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? archive.size() : end + 1;
        if (line.starts_with(kHeader)) {
            // Only a following header strips the newline, so the last file keeps its own.
            if (current && !current->empty() && current->back() == '\n') current->pop_back();
            // Map nodes do not move, so the pointer survives later insertions.
            current = &files[std::string(line.substr(kHeader.size()))];
            current->clear();
        } else if (current) {
            current->append(line);
            if (end != std::string_view::npos) current->push_back('\n');
        }
    }
    return files;
}

}  // namespace yf::fuzz

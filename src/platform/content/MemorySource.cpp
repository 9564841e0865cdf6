/*
 * Serves content files from a map of path to text: Read hands out a copy or nullopt for an unknown
 * path, and List follows the map's sorted order.
 */
#include "platform/content/MemorySource.h"

namespace yf {

std::optional<std::string> MemorySource::Read(const std::string& path) const {
    auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> MemorySource::List() const {
    std::vector<std::string> out;
    for (auto& [path, text] : files_) out.push_back(path);
    return out;
}

std::string MemorySource::DisplayPath(const std::string& path) const {
    return root_.empty() ? path : root_ + "/" + path;
}

}  // namespace yf

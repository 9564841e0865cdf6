#pragma once

#include <map>
#include <string>

#include "platform/content/FileSource.h"

namespace yf {

// Content files held in memory: the program's embedded content, and tests.
class MemorySource final : public FileSource {
public:
    // `root` only names the files in messages ("content" gives "content/game.json").
    MemorySource(std::string root, std::map<std::string, std::string> files)
        : root_(std::move(root)), files_(std::move(files)) {}

    std::optional<std::string> Read(const std::string& path) const override;
    std::vector<std::string> List() const override;
    std::string DisplayPath(const std::string& path) const override;

    void Set(const std::string& path, std::string text) { files_[path] = std::move(text); }
    void Remove(const std::string& path) { files_.erase(path); }

private:
    std::string root_;
    std::map<std::string, std::string> files_;
};

}  // namespace yf

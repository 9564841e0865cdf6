#pragma once

#include <filesystem>
#include <string>

#include "platform/content/FileSource.h"

namespace yf {

// Content files read from a folder on disk (`--content DIR`). Hidden files and folders (a leading
// '.', such as editor swap files) are not listed.
class DirectorySource final : public FileSource {
public:
    explicit DirectorySource(std::filesystem::path root);

    std::optional<std::string> Read(const std::string& path) const override;
    std::vector<std::string> List() const override;
    std::string DisplayPath(const std::string& path) const override;

    bool exists() const;

private:
    std::filesystem::path root_;
    std::string display_;
};

}  // namespace yf

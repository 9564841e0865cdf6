#pragma once

#include <filesystem>
#include <string>

#include "platform/content/FileSource.h"

namespace yf {

// Content files read from a folder on disk (`--content DIR`). Hidden files and folders (a leading
// '.', such as editor swap files) are not listed.
//
// Every file read stays inside the folder once links are resolved: a link under templates/ or a
// linked scenes/ folder that leads elsewhere is refused (ReadFault names it), so no file outside
// is ever read, and none of its text can reach a message.
class DirectorySource final : public FileSource {
public:
    explicit DirectorySource(std::filesystem::path root);

    std::optional<std::string> Read(const std::string& path) const override;
    // Regular files, and also entries named *.json that are not (a folder named Soldier.json),
    // so that the loader reports them instead of missing them.
    std::vector<std::string> List() const override;
    std::string ReadFault(const std::string& path) const override;
    std::string DisplayPath(const std::string& path) const override;

    bool exists() const;

    // Whether `dir` is a content folder: a folder with a game.json inside it. Cheap, and reads no
    // other file: check a folder named by untrusted input (a recording) before loading from it.
    static bool IsContentFolder(const std::filesystem::path& dir, std::string& why);

private:
    // The file's real location when it is inside the root, else empty with the reason.
    std::filesystem::path Resolve(const std::string& path, std::string& why) const;

    std::filesystem::path root_;
    std::string display_;
};

}  // namespace yf

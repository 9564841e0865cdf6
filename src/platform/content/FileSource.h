#pragma once

#include <optional>
#include <string>
#include <vector>

namespace yf {

// Where content files come from: a folder on disk or the files compiled into the program. Paths
// are relative to the content root and '/'-separated ("templates/Tank.json").
class FileSource {
public:
    virtual ~FileSource() = default;

    // The file's text, or nothing when it does not exist or cannot be read.
    virtual std::optional<std::string> Read(const std::string& path) const = 0;
    // Every file below the root, sorted.
    virtual std::vector<std::string> List() const = 0;
    // Why Read gives nothing for a path it lists or a caller names ("is a folder, not a file"),
    // or empty when the file simply does not exist.
    virtual std::string ReadFault(const std::string& path) const {
        (void)path;
        return "";
    }
    // How messages name the file: the root's name joined with the path.
    virtual std::string DisplayPath(const std::string& path) const = 0;
};

}  // namespace yf

#pragma once

#include <map>
#include <string>

#include "platform/content/DirectorySource.h"
#include "platform/content/MemorySource.h"

namespace yf::test {

inline std::string FixturePath(const std::string& relative) {
    return std::string(YF_SOURCE_DIR) + "/tests/fixtures/" + relative;
}

// The files of a fixture folder in memory, named "content/..." in messages, with the files of
// each overlay folder laid over them.
inline MemorySource FixtureContent(const std::string& folder, const std::string& overlay = "") {
    std::map<std::string, std::string> files;
    for (const std::string& dir : {folder, overlay}) {
        if (dir.empty()) continue;
        DirectorySource source(FixturePath(dir));
        for (const std::string& path : source.List()) files[path] = *source.Read(path);
    }
    return MemorySource("content", std::move(files));
}

}  // namespace yf::test

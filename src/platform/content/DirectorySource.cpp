#include "platform/content/DirectorySource.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace yf {

namespace fs = std::filesystem;

DirectorySource::DirectorySource(fs::path root) : root_(std::move(root)) {
    display_ = root_.generic_string();
    while (display_.size() > 1 && display_.back() == '/') display_.pop_back();
}

bool DirectorySource::exists() const {
    std::error_code ec;
    return fs::is_directory(root_, ec);
}

std::optional<std::string> DirectorySource::Read(const std::string& path) const {
    fs::path full = root_ / fs::path(path);
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

std::vector<std::string> DirectorySource::List() const {
    std::vector<std::string> out;
    std::error_code ec;
    fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec);
    if (ec) return out;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path& p = it->path();
        if (p.filename().string().starts_with(".")) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        out.push_back(p.lexically_relative(root_).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string DirectorySource::DisplayPath(const std::string& path) const {
    return display_.empty() ? path : display_ + "/" + path;
}

}  // namespace yf

/*
 * Serves content files from one folder on disk. Reading, explaining a failed read and testing for
 * a content folder all go through Resolve, which follows links and yields a path only for a
 * regular file inside the root. Listing walks the folder by itself, so it can name entries that
 * Resolve then refuses.
 */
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

bool DirectorySource::IsContentFolder(const fs::path& dir, std::string& why) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        why = "no such content folder";
        return false;
    }
    DirectorySource source(dir);
    std::string fault;
    if (source.Resolve("game.json", fault).empty()) {
        why = fault.empty() ? "not a content folder: it has no game.json" : "not a content folder: game.json " + fault;
        return false;
    }
    return true;
}

fs::path DirectorySource::Resolve(const std::string& path, std::string& why) const {
    std::error_code ec;
    fs::path root = fs::canonical(root_, ec);
    if (ec) return {};
    // An absolute `path` replaces root_ here and ".." can climb out of it, so the comparison of
    // real paths below has to decide.
    fs::path full = root_ / fs::path(path);
    // Does not follow a final link, so a dangling one counts as present and gets its reason below,
    // while a missing file leaves `why` empty.
    fs::file_status status = fs::symlink_status(full, ec);
    if (ec || !fs::exists(status)) return {};
    fs::path real = fs::canonical(full, ec);
    if (ec) {
        why = "cannot be read (a link that leads nowhere)";
        return {};
    }
    // Inside the root: the real path starts with the root's, element by element.
    auto r = root.begin(), p = real.begin();
    // By element, /a/content2/x does not pass for root /a/content, as it would by text prefix. The
    // root itself is refused too, since `p` runs out.
    for (; r != root.end() && p != real.end() && *r == *p; ++r, ++p) {}
    if (r != root.end() || p == real.end()) {
        why = "leads outside the content folder, so it is not read";
        return {};
    }
    if (fs::is_directory(real, ec)) {
        why = "is a folder, not a file";
        return {};
    }
    if (!fs::is_regular_file(real, ec)) {
        why = "is not a regular file";
        return {};
    }
    return real;
}

std::optional<std::string> DirectorySource::Read(const std::string& path) const {
    std::string why;
    fs::path real = Resolve(path, why);
    if (real.empty()) return std::nullopt;
    std::ifstream in(real, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file sets failbit on `text`, which is not checked, so it reads as an empty string
    // and not as nullopt.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

std::string DirectorySource::ReadFault(const std::string& path) const {
    std::string why;
    if (!Resolve(path, why).empty()) {
        // There, but reading it failed: permissions, or a read error.
        if (!Read(path)) return "file cannot be read";
        return "";
    }
    return why;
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
            // `continue` only drops the folder's own entry; without this the walk would still
            // descend into it.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) && p.extension() != ".json") continue;
        out.push_back(p.lexically_relative(root_).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string DirectorySource::DisplayPath(const std::string& path) const {
    // Only a root of "/" still ends in a slash here, giving "/game.json" and not "//game.json".
    if (display_.empty()) return path;
    return display_.back() == '/' ? display_ + path : display_ + "/" + path;
}

}  // namespace yf

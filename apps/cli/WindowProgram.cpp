/*
 * Finds the running executable through /proc/self/exe, which names the real file even when started
 * through a symbolic link, and replaces the process with the window program beside it.
 */
#include "cli/WindowProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace yf::app {

std::string StartWindowProgram(char** argv) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "this program's own path cannot be read: " + ec.message();
    std::filesystem::path window = self.parent_path() / "yardfront-window";
    execv(window.c_str(), argv);
    return "the window program " + window.string() + " cannot be started: " + std::strerror(errno);
}

}  // namespace yf::app

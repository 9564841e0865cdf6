/*
 * Works out how many processors are worth using by taking the smallest of several limits.
 * UsableProcessors starts from the affinity mask and lowers the count to the tightest cgroup
 * quota. CgroupProcessors finds the process's groups in /proc/self/cgroup, and SmallestQuota
 * climbs from each towards its mount, because a parent's quota binds its children too. An
 * unreadable or unlimited source yields no value and so does not lower the result.
 */
#include "cli/UsableProcessors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace yf::app {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadSmallFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<int> Quota(double quota, double period) {
    // Written as negated comparisons so that NaN is rejected too, along with the -1 that cgroup v1
    // uses for no limit. Otherwise the share is rounded up: 150000 over 100000 gives 2, and 50000
    // over 100000 gives 1.
    if (!(quota > 0) || !(period > 0)) return std::nullopt;
    return std::max(1, static_cast<int>(std::ceil(quota / period)));
}

// The smallest quota on the way from a cgroup up to the root of its hierarchy.
std::optional<int> SmallestQuota(const fs::path& mount, const std::string& group, bool v2) {
    std::optional<int> best;
    // The group name starts with a slash, and joining an absolute path would discard the mount,
    // hence relative_path. Group /a/b is read at a/b, then at a, then at the mount itself.
    for (fs::path dir = mount / fs::path(group).relative_path();; dir = dir.parent_path()) {
        std::optional<int> here;
        if (v2) {
            if (auto text = ReadSmallFile(dir / "cpu.max")) here = CpuMaxProcessors(*text);
        } else {
            auto quota = ReadSmallFile(dir / "cpu.cfs_quota_us"), period = ReadSmallFile(dir / "cpu.cfs_period_us");
            if (quota && period) here = Quota(std::atof(quota->c_str()), std::atof(period->c_str()));
        }
        if (here && (!best || *here < *best)) best = here;
        // The mount is the normal end; the other two tests stop the climb at the file system root
        // should it never meet the mount.
        if (dir == mount || !dir.has_parent_path() || dir.parent_path() == dir) break;
    }
    return best;
}

std::optional<int> CgroupProcessors() {
    std::ifstream in("/proc/self/cgroup");
    std::optional<int> best;
    for (std::string line; std::getline(in, line);) {
        // "0::/path" (v2) or "4:cpu,cpuacct:/path" (v1).
        size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        std::string controllers = line.substr(a + 1, b - a - 1), group = line.substr(b + 1);
        std::optional<int> here;
        if (controllers.empty()) {
            here = SmallestQuota("/sys/fs/cgroup", group, true);
        } else {
            // Whole names are compared, so cpuset or cpuacct alone does not count as cpu. The
            // directory, however, is named after the full list, as in /sys/fs/cgroup/cpu,cpuacct.
            std::stringstream list(controllers);
            for (std::string c; std::getline(list, c, ',');)
                if (c == "cpu") here = SmallestQuota("/sys/fs/cgroup/" + controllers, group, false);
        }
        if (here && (!best || *here < *best)) best = here;
    }
    return best;
}

}  // namespace

std::optional<int> CpuMaxProcessors(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string quota, period;
    if (!(in >> quota >> period) || quota == "max") return std::nullopt;
    char* end = nullptr;
    double q = std::strtod(quota.c_str(), &end);
    // Text left over after the number, as in 100k, makes the whole line invalid rather than being
    // cut off.
    if (*end) return std::nullopt;
    double p = std::strtod(period.c_str(), &end);
    if (*end) return std::nullopt;
    return Quota(q, p);
}

int UsableProcessors() {
    int n = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    // Reached when the affinity call fails, for instance because the machine has more processors
    // than cpu_set_t can hold. sysconf may itself return -1, which the final max turns into 1.
    if (n < 1) n = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
    if (std::optional<int> quota = CgroupProcessors()) n = std::min(n, *quota);
    return std::max(1, n);
}

}  // namespace yf::app

#pragma once

#include <optional>
#include <string_view>

namespace yf::app {

// The processors this process may run on: its affinity mask, capped by a cgroup CPU quota
// (cgroup v2 `cpu.max` or v1 `cpu.cfs_quota_us`) on its own cgroup or any above it; at least 1.
int UsableProcessors();

// The processors a cgroup v2 `cpu.max` text ("150000 100000") allows, rounded up; none for "max"
// or text that is not a quota.
std::optional<int> CpuMaxProcessors(std::string_view text);

}  // namespace yf::app

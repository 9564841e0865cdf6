/*
 * Checks two sources of a processor count: the quota and period text that CpuMaxProcessors reads,
 * and the affinity mask that UsableProcessors follows.
 */
#include "cli/UsableProcessors.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace yf::app {
namespace {

TEST(UsableProcessors, CpuMaxQuotaRoundsUpAndMaxIsNoLimit) {
    struct Case {
        const char* text;
        std::optional<int> processors;
    };
    // 150000 over 100000 is 1.5 and rounds up to 2; a zero on either side gives no limit.
    for (const Case& c : {Case{"max 100000\n", std::nullopt}, Case{"150000 100000\n", 2}, Case{"50000 100000", 1},
                          Case{"400000 100000", 4}, Case{"", std::nullopt}, Case{"lots 100000", std::nullopt},
                          Case{"0 100000", std::nullopt}, Case{"100000 0", std::nullopt}})
        EXPECT_EQ(CpuMaxProcessors(c.text), c.processors) << c.text;
}

// Pinned to one processor, the process may use one, whatever the machine has.
TEST(UsableProcessors, FollowTheAffinityMask) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // EXPECT rather than ASSERT, so a failure here still reaches the call that puts the saved mask
    // back for later tests.
    EXPECT_EQ(UsableProcessors(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_GE(UsableProcessors(), 1);
    EXPECT_LE(UsableProcessors(), CPU_COUNT(&before));
}

}  // namespace
}  // namespace yf::app

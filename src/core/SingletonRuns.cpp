#include "core/Singleton.h"

#include <vector>

namespace yf {

namespace {
std::vector<RunContext*>& LiveRuns() {
    static std::vector<RunContext*> runs;
    return runs;
}

// Listens from the start of the program, so engines made before any singleton is used count.
const bool gTracking = [] {
    ListenToRuns([](RunContext& run) { LiveRuns().push_back(&run); },
                 [](RunContext& run) { std::erase(LiveRuns(), &run); });
    return true;
}();
}  // namespace

RunContext* SingletonRuns::Newest() {
    (void)gTracking;
    return LiveRuns().empty() ? nullptr : LiveRuns().back();
}

}  // namespace yf

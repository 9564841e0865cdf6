#pragma once

#include "platform/window/FrameStats.h"

namespace yf {

// The editor's frame statistics: where the last frame's time went and what it drew.
class StatsPanel {
public:
    void Draw(const FrameStats& stats);
};

}  // namespace yf

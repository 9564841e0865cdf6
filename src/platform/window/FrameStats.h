#pragma once

#include <cstdint>

namespace yf {

// Figures of the last rendered frame, for the editor's statistics and the benchmark.
struct FrameStats {
    // Wall-clock milliseconds: all logic steps of the frame, the physics share of them, drawing
    // the scene and the panels, and the whole frame from one swap to the next.
    double logicMs = 0;
    double physicsMs = 0;
    double renderMs = 0;
    double totalMs = 0;
    // Logic steps run in the frame (0 while paused; capped on a slow machine).
    int steps = 0;
    // Instanced mesh draws (shadow and colour passes) and every draw call of the frame.
    int meshDrawCalls = 0;
    int drawCalls = 0;
    // Mesh instances drawn, particles drawn, scene objects alive.
    int instances = 0;
    int particles = 0;
    int objects = 0;
    uint64_t frame = 0;
    double gameTime = 0;
    bool paused = false;
    float speed = 1;
};

}  // namespace yf

#pragma once

#include <cstddef>

namespace yf {

// Runs every live tween and sequence. The engine advances it once per frame (phase 5) and kills
// everything when a scene is unloaded.
class TweenManager {
public:
    void Update(float dt);
    void KillAll();
    size_t activeCount() const;
};

}  // namespace yf

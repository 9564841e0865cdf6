#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace yf {

class GameObject;

// One place of a scene's object table: the object made there and its serial (0 while free).
struct ObjectSlot {
    std::unique_ptr<GameObject> object;
    uint32_t serial = 0;
};

// The current scene's object table as its run's handles read it, so that a handle resolves in
// place: the scene keeps it current as the table grows, and it is empty while the run has no scene.
struct ObjectTable {
    const ObjectSlot* slots = nullptr;
    size_t count = 0;
};

}  // namespace yf

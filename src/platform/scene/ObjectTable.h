#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace yf {

class GameObject;
class Component;

// One place of a scene's object table: the object made there, its serial (0 while free) and its
// component list, which a component handle reads in place (the list lives in the object, so it
// stays where it is while the object does).
struct ObjectSlot {
    std::unique_ptr<GameObject> object;
    uint32_t serial = 0;
    const std::vector<std::unique_ptr<Component>>* components = nullptr;
};

// The current scene's object table as its run's handles read it, so that a handle resolves in
// place: the scene keeps it current as the table grows, and it is empty while the run has no scene.
struct ObjectTable {
    const ObjectSlot* slots = nullptr;
    size_t count = 0;
};

}  // namespace yf

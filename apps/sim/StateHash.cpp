#include "sim/StateHash.h"

#include <bit>
#include <cstring>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace yf::app {

namespace {

constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
constexpr size_t kLanes = 4;

uint64_t Mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}

// Two floats' exact bits in one word, so -0.0 and 0.0 (or two NaNs) differ as the engine's state does.
uint64_t Pair(float lo, float hi) {
    return static_cast<uint64_t>(std::bit_cast<uint32_t>(lo)) | static_cast<uint64_t>(std::bit_cast<uint32_t>(hi)) << 32;
}

}  // namespace

uint64_t StateHash::Frame(uint64_t previous, double time, const Scene& scene) {
    const std::vector<GameObject*>& objects = scene.ObjectsInOrder();
    words_.clear();
    words_.reserve(objects.size() * 7 + 2);
    words_.push_back(std::bit_cast<uint64_t>(time));
    words_.push_back(objects.size());
    for (const GameObject* o : objects) {
        const Transform& t = o->transform();
        const Vector3 p = t.localPosition(), s = t.localScale();
        const Quaternion q = t.localRotation();
        words_.push_back(o->nameHash());
        words_.push_back(o->activeSelf());
        words_.push_back(Pair(p.x, p.y));
        words_.push_back(Pair(p.z, q.x));
        words_.push_back(Pair(q.y, q.z));
        words_.push_back(Pair(q.w, s.x));
        words_.push_back(Pair(s.y, s.z));
    }
    // Four lanes, each a chain of its own, so the multiplies overlap; their seeds differ so that
    // words do not cancel across lanes.
    uint64_t lane[kLanes] = {previous, previous ^ 0x243f6a8885a308d3ull, previous ^ 0x13198a2e03707344ull,
                             previous ^ 0xa4093822299f31d0ull};
    const size_t n = words_.size();
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (size_t k = 0; k < kLanes; ++k) lane[k] = Mix(lane[k], words_[i + k]);
    for (; i < n; ++i) lane[0] = Mix(lane[0], words_[i]);
    uint64_t h = Mix(previous, n);
    for (uint64_t l : lane) h = Mix(h, l);
    return h;
}

}  // namespace yf::app

#include "sim/StateHash.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace yf::app {

namespace {

constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
constexpr size_t kLanes = 4;
// The time and the object count come first, then each object's words.
constexpr size_t kHeadWords = 2;
constexpr size_t kObjectWords = 7;

uint64_t Mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}

}  // namespace

void StateHash::Write(uint32_t position, const GameObject& o) {
    // The ten floats' exact bits, two to a word, the first of each pair in the low half: on a
    // little-endian machine that is the block of local values as it lies in memory.
    static_assert(std::endian::native == std::endian::little);
    static_assert(sizeof(Transform::LocalPose) == 5 * sizeof(uint64_t));
    uint64_t* w = words_.data() + kHeadWords + kObjectWords * position;
    w[0] = o.nameHash();
    w[1] = o.activeSelf();
    std::memcpy(w + 2, &o.transform().localPose(), sizeof(Transform::LocalPose));
}

void StateHash::Relayout(const Scene& scene, bool reuse) {
    const std::vector<GameObject*>& objects = scene.ObjectsInOrder();
    const std::vector<uint64_t>& keys = scene.OrderKeys();
    // The objects before the first that differs (by slot and serial, so a new object in a reused
    // slot differs) keep their places and their words.
    size_t same = 0;
    if (reuse)
        same = static_cast<size_t>(
            std::mismatch(keys.begin(), keys.end(), keys_.begin(), keys_.end()).first - keys.begin());
    const size_t keptEnd = kHeadWords + kObjectWords * same;
    tail_.assign(words_.begin() + static_cast<std::ptrdiff_t>(std::min(keptEnd, words_.size())), words_.end());
    words_.resize(kHeadWords + kObjectWords * objects.size());
    words_[1] = objects.size();
    if (places_.size() < scene.slotCount()) places_.resize(scene.slotCount());
    for (uint32_t i = static_cast<uint32_t>(same); i < objects.size(); ++i) {
        const uint32_t slot = static_cast<uint32_t>(keys[i]), serial = static_cast<uint32_t>(keys[i] >> 32);
        Place& place = places_[slot];
        // Serials are unique in the process, so a place left from an object that went (in this
        // scene or another) never passes for a live one; a kept object of the tail was laid out
        // at or after `same`.
        if (reuse && place.serial == serial && place.position >= same) {
            const uint64_t* from = tail_.data() + kObjectWords * (place.position - same);
            std::memcpy(words_.data() + kHeadWords + kObjectWords * i, from, kObjectWords * sizeof(uint64_t));
        } else {
            Write(i, *objects[i]);
        }
        place = {i, serial};
    }
    keys_.assign(keys.begin(), keys.end());
    orderVersion_ = scene.orderVersion();
}

uint64_t StateHash::Frame(uint64_t previous, double time, Scene& scene) {
    // The journal lists every object whose words may differ from the kept ones as long as it is
    // this hash that cleared it last, in this scene; otherwise start over from the objects.
    const bool kept = scene.serial() == sceneSerial_ && scene.changesCleared() == changesCleared_;
    if (!kept || scene.orderVersion() != orderVersion_) Relayout(scene, kept);
    if (kept)
        for (const GameObject* o : scene.changedObjects()) Write(places_[o->handle().index].position, *o);
    sceneSerial_ = scene.serial();
    scene.ClearChanged();
    changesCleared_ = scene.changesCleared();
    uint64_t* const words = words_.data();
    words[0] = std::bit_cast<uint64_t>(time);

    // Four lanes, each a chain of its own, so the multiplies overlap; their seeds differ so that
    // words do not cancel across lanes. Four named scalars rather than an array: the compiler
    // would otherwise vectorise the chains into SSE2 code that emulates the 64-bit multiply with
    // three 32-bit ones, which is slower than the scalar multiply.
    uint64_t l0 = previous, l1 = previous ^ 0x243f6a8885a308d3ull, l2 = previous ^ 0x13198a2e03707344ull,
             l3 = previous ^ 0xa4093822299f31d0ull;
    const uint64_t* w = words;
    const size_t n = words_.size();
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        l0 = Mix(l0, w[i]);
        l1 = Mix(l1, w[i + 1]);
        l2 = Mix(l2, w[i + 2]);
        l3 = Mix(l3, w[i + 3]);
    }
    for (; i < n; ++i) l0 = Mix(l0, w[i]);
    uint64_t h = Mix(previous, n);
    for (uint64_t l : {l0, l1, l2, l3}) h = Mix(h, l);
    return h;
}

}  // namespace yf::app

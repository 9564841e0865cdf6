#include "sim/StateHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace yf::app {

namespace {

constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
constexpr uint64_t kTermSeed = 0x243f6a8885a308d3ull;

// For a fixed word a bijection of the chain, for a fixed chain one of the word: the xor, the odd
// multiply and the xor-shift each undo.
uint64_t Mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}

// SplitMix64's finaliser, a bijection that spreads every input bit over the whole value.
uint64_t Avalanche(uint64_t h) {
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
    return h ^ (h >> 31);
}

// The chain of a term up to its pose words: its place, the object's active flag and its name,
// which a moving object keeps.
uint64_t Head(uint32_t position, bool active, uint64_t name) {
    // The place is below 2^32, so it and the active flag share one word without overlap.
    return Mix(Mix(kTermSeed, position | static_cast<uint64_t>(active) << 32), name);
}

// The term of the object whose chain so far is `head`.
uint64_t Term(uint64_t head, const GameObject& o) {
    // The ten floats' exact bits, two to a word, the first of each pair in the low half: on a
    // little-endian machine that is the block of local values as it lies in memory.
    static_assert(std::endian::native == std::endian::little);
    static_assert(sizeof(Transform::LocalPose) == 5 * sizeof(uint64_t));
    const auto* pose = reinterpret_cast<const unsigned char*>(&o.transform().localPose());
    const auto word = [pose](size_t i) {
        uint64_t w;
        std::memcpy(&w, pose + i * sizeof w, sizeof w);
        return w;
    };
    // Spelled out: -O2 keeps a loop's counter.
    const uint64_t h = Mix(Mix(Mix(Mix(Mix(head, word(0)), word(1)), word(2)), word(3)), word(4));
    // Without it a change in a word's top bits would move only the term's top bits, and two
    // objects' sign flips could cancel in the sum.
    return Avalanche(h);
}

// The length of the common start of two orders. Most of a scene's order stays when it changes,
// so whole blocks are compared first, many keys an instruction.
size_t CommonStart(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    constexpr size_t kBlock = 32;
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock * sizeof(uint64_t)) == 0) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

void StateHash::Rewrite(Scene& scene) {
    // Locals: the stores to the terms could otherwise alias the kept sum.
    uint64_t sum = sum_;
    uint64_t* const terms = terms_.data();
    HeadAt* const heads = heads_.data();
    const uint32_t* const places = places_.data();
    // Each object is left in the journal's clearing as soon as it is hashed, while it is at hand.
    scene.ReadAndClearChanged([&](const GameObject& o) {
        const uint32_t position = places[o.handle().index];
        // The head kept at the place was made for it, so its flag and name tell whether it holds.
        HeadAt& head = heads[position];
        const uint64_t name = o.nameHash();
        const bool active = o.activeSelf();
        if (head.name != name || head.active != active) head = {Head(position, active, name), name, active};
        const uint64_t term = Term(head.chain, o);
        sum += term - terms[position];
        terms[position] = term;
    });
    sum_ = sum;
}

void StateHash::Relayout(const Scene& scene, bool reuse) {
    const std::vector<GameObject*>& objects = scene.ObjectsInOrder();
    const std::vector<uint64_t>& keys = scene.OrderKeys();
    // The objects before the first that differs (by slot and serial, so a new object in a reused
    // slot differs) keep their places and their terms. Every other object is read again: one
    // outside the journal holds what its kept term was made from, one in it is rewritten after.
    size_t same = 0;
    if (reuse) {
        same = CommonStart(keys, keys_);
        for (size_t i = same; i < terms_.size(); ++i) sum_ -= terms_[i];
    } else {
        sum_ = 0;
    }
    terms_.resize(objects.size());
    heads_.resize(objects.size());
    if (places_.size() < scene.slotCount()) places_.resize(scene.slotCount());
    for (uint32_t i = static_cast<uint32_t>(same); i < objects.size(); ++i) {
        const GameObject& o = *objects[i];
        heads_[i] = {Head(i, o.activeSelf(), o.nameHash()), o.nameHash(), o.activeSelf()};
        terms_[i] = Term(heads_[i].chain, o);
        sum_ += terms_[i];
        places_[static_cast<uint32_t>(keys[i])] = i;
    }
    keys_.resize(keys.size());
    std::copy(keys.begin() + static_cast<std::ptrdiff_t>(same), keys.end(), keys_.begin() + static_cast<std::ptrdiff_t>(same));
    orderVersion_ = scene.orderVersion();
}

uint64_t StateHash::Frame(uint64_t previous, double time, Scene& scene) {
    // The journal lists every object whose term may differ from the kept one as long as it is
    // this hash that cleared it last, in this scene; otherwise start over from the objects.
    const bool kept = scene.serial() == sceneSerial_ && scene.changesCleared() == changesCleared_;
    if (!kept || scene.orderVersion() != orderVersion_) Relayout(scene, kept);
    if (kept)
        Rewrite(scene);
    else
        scene.ClearChanged();
    sceneSerial_ = scene.serial();
    changesCleared_ = scene.changesCleared();

    uint64_t h = Mix(previous, std::bit_cast<uint64_t>(time));
    h = Mix(h, terms_.size());
    h = Mix(h, sum_);
    return Avalanche(h);
}

}  // namespace yf::app

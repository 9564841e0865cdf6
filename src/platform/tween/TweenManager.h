#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Ease.h"
#include "platform/tween/ShakePath.h"
#include "platform/tween/Tween.h"

namespace yf {

class Random;
struct RunContext;

// Runs every live tween and sequence. The engine advances it once per frame (phase 5) and kills
// everything when a scene is unloaded. The rules that game code sees are in Tween.h.
//
// Storage: records live in fixed-size chunks, so they never move and a callback may make new
// tweens while the records around it are in use. A record is 64 bytes of what every advance
// touches plus a cold part (callbacks, sequence links). Killed and completed records keep their
// memory until the end of the current advance, because the callback that killed them may still
// be running from inside one of them; then they go back to a free list. After the pool has grown
// to the peak number of live tweens, neither making nor running a tween allocates.
class TweenManager {
public:
    // Shakes draw their random directions from `random`; targets are objects of `run`.
    TweenManager(Random& random, const RunContext& run);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Update(float dt);
    void KillAll();
    // Tweens and sequences that run by themselves (a tween inside a sequence counts with it).
    size_t activeCount() const { return liveCount_; }

    // What the Tween and Sequence handles call; an index and generation that no longer name a
    // live record make every call a no-op.
    Tween NewVector(bool local, Transform& target, Vector3 end, float duration);
    Tween NewRotation(bool local, Transform& target, Quaternion end, float duration);
    Tween NewShake(Transform& target, float duration, const ShakePath::Settings& settings);
    Tween NewFloat(TweenGetter getter, TweenSetter setter, float end, float duration);
    Sequence NewSequence();
    bool IsAlive(uint32_t index, uint32_t generation) const;
    // See Sequence::MayCompleteWithin.
    bool MayCompleteWithin(uint32_t index, uint32_t generation, float dt) const;
    void SetEase(uint32_t index, uint32_t generation, Ease ease);
    void SetLoops(uint32_t index, uint32_t generation, int loops, LoopType type);
    void SetOnComplete(uint32_t index, uint32_t generation, TweenCallback callback);
    void SetLink(uint32_t index, uint32_t generation, ObjectHandle owner);
    void Kill(uint32_t index, uint32_t generation);
    void Add(Sequence sequence, Tween tween, bool join);
    void AddInterval(Sequence sequence, float seconds);
    void AddCallback(Sequence sequence, TweenCallback callback);

private:
    enum class Kind : uint8_t { Float, Move, LocalMove, Rotate, LocalRotate, Shake, Sequence, Callback };
    enum class State : uint8_t { Free, Pending, Playing, Dead };
    // kFast: a playing value tween with no link, which the frame loop advances inline.
    // kMixedTargets: a sequence whose items do not all share the target kept on it.
    enum Flag : uint8_t { kYoyo = 1, kOwned = 2, kDonePass = 4, kFast = 8, kMixedTargets = 16 };
    enum class Status { Running, Done, Gone };
    static constexpr uint32_t kNone = 0xffffffffu;

    // A target object's handle without its run, which is the manager's own: it keeps the hot
    // record in one cache line.
    struct Target {
        uint32_t index = 0;
        uint32_t serial = 0;
        Target() = default;
        Target(ObjectHandle h) : index(h.index), serial(h.serial) {}  // NOLINT: packs a handle of this run
        bool IsEmpty() const { return serial == 0; }
    };

    struct FloatValue {
        float from, to;
        TweenSetter setter;
    };
    struct VectorValue {
        Vector3 from, to;
    };
    struct RotationValue {
        Quaternion from, to;
    };
    struct ShakeValue {
        Quaternion from;
        uint32_t path;
    };
    struct SequenceValue {
        uint32_t head, tail;  // items, in the order added
        float lastStart;      // where Join places a tween
        int32_t loop;         // the loop being played
        // The first item boundary after the timeline position quietFrom, kept by a forward step
        // that ended at quietFrom without meeting one: the step after it starts there, with the
        // same items in the same states, and needs no search. NaN: not known.
        double quietFrom, quietUntil;
    };
    // What an advance reads and writes, in one cache line.
    struct alignas(64) Hot {
        Hot() {}
        ~Hot() {}
        double elapsed = 0;  // played time over all loops; a sequence's timeline position
        float duration = 0;  // of one loop; a sequence's length
        float invDuration = 0;  // 0 for no duration
        uint32_t generation = 1;
        Kind kind = Kind::Float;
        uint8_t ease = static_cast<uint8_t>(Ease::OutQuad);
        State state = State::Free;
        uint8_t flags = 0;
        Target target;
        union {
            FloatValue f;
            VectorValue v;
            RotationValue q;
            ShakeValue shake;
            SequenceValue seq;
        };
    };
    static_assert(sizeof(Hot) == 64);
    struct Cold {
        TweenCallback onComplete;  // a callback item's callback too
        TweenGetter getter;
        int32_t loops = 1;        // -1 forever; a tween past its first loop reads it every advance
        uint32_t parent = kNone;  // the sequence this item belongs to
        uint32_t next = kNone;    // the next item of that sequence
        float start = 0, end = 0;  // the item's place on the sequence's timeline
    };
    static constexpr uint32_t kChunkShift = 10;
    static constexpr uint32_t kChunkSize = 1u << kChunkShift;
    struct Chunk {
        Hot hot[kChunkSize];
        Cold cold[kChunkSize];
    };
    struct Entry {
        Hot* record;  // records never move, so the hot loop needs no index arithmetic
        uint32_t index, generation;
    };

    Hot& hot(uint32_t i) const { return chunks_[i >> kChunkShift]->hot[i & (kChunkSize - 1)]; }
    Cold& cold(uint32_t i) const { return chunks_[i >> kChunkShift]->cold[i & (kChunkSize - 1)]; }
    bool Alive(uint32_t i, uint32_t generation) const { return hot(i).generation == generation; }

    uint32_t Allocate(Kind kind, float duration, ObjectHandle target, bool standalone);
    // The target, or null once it is gone or marked for destruction, so nothing moves an object in
    // the frame it is being destroyed.
    GameObject* Resolve(Target t) const;
    // Marks a record (and a sequence's items) dead: its handles go inactive at once, its memory
    // is recycled now or, during an advance, at the end of it.
    void Retire(uint32_t i);
    void Recycle(uint32_t i);
    void Complete(uint32_t i);

    bool Advance(uint32_t i, float dt);
    bool AdvanceSequence(uint32_t i, float dt);
    bool PlayForward(uint32_t seq, uint32_t generation, double from, double to);
    bool PlayBackward(uint32_t seq, uint32_t generation, double from, double to);
    bool TargetsAlive(uint32_t seq) const;
    // Keeps on the sequence the one target its items share, or marks it as having several.
    void NoteTarget(Hot& seq, Target target);
    // Forgets the sequence's kept boundary (its items or their places changed).
    void Unsettle(Hot& seq);
    // Reads the start values; false if the target is gone.
    bool Capture(uint32_t i);
    Status PlayAt(uint32_t i, double t);
    Status PlayFinal(uint32_t i);
    bool Apply(Hot& h, float eased);

    std::vector<std::unique_ptr<Chunk>> chunks_;
    uint32_t slotCount_ = 0;
    std::vector<uint32_t> free_;
    std::vector<Entry> pending_;  // made since the last advance began
    std::vector<Entry> active_;   // playing by themselves, in the order they were made
    std::vector<uint32_t> retired_;
    std::vector<uint32_t> scratch_;
    std::vector<ShakePath> paths_;
    std::vector<uint32_t> freePaths_;
    size_t liveCount_ = 0;
    // Moves whenever an item is added to a sequence, so a step can tell its items stayed put.
    uint64_t edits_ = 0;
    bool updating_ = false;
    Random* random_;
    const RunContext* run_;
};

}  // namespace yf

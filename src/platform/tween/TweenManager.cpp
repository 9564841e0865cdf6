#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace yf {

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The default curve and the linear one inline; they are what most tweens use.
inline float Ease01(uint8_t ease, float u) {
    if (ease == static_cast<uint8_t>(Ease::OutQuad)) return u >= 1 ? 1 : u * (2 - u);
    if (ease == static_cast<uint8_t>(Ease::Linear)) return u >= 1 ? 1 : u;
    return Evaluate(static_cast<Ease>(ease), u);
}

template <class H>
H MakeHandle(TweenManager* manager, uint32_t index, uint32_t generation) {
    H h;
    h.manager = manager;
    h.index = index;
    h.generation = generation;
    return h;
}

}  // namespace

TweenManager::TweenManager(Random& random, const RunContext& run) : random_(&random), run_(&run) {}

GameObject* TweenManager::Resolve(Target t) const {
    GameObject* o = ObjectHandle{t.index, t.serial, run_}.Get();
    return o && !o->isDestroying() ? o : nullptr;
}

TweenManager::~TweenManager() {
    for (uint32_t i = 0; i < slotCount_; ++i) {
        State s = hot(i).state;
        if (s != State::Free) Recycle(i);
    }
}

// ---- records ----

uint32_t TweenManager::Allocate(Kind kind, float duration, ObjectHandle target, bool standalone) {
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        if (slotCount_ == chunks_.size() * kChunkSize) chunks_.push_back(std::make_unique<Chunk>());
        i = slotCount_++;
    }
    Hot& h = hot(i);
    h.elapsed = 0;
    h.duration = duration;
    h.invDuration = duration > 0 ? 1 / duration : 0;
    h.kind = kind;
    h.ease = static_cast<uint8_t>(Ease::OutQuad);
    h.state = State::Pending;
    h.flags = 0;
    h.target = target;
    cold(i).loops = 1;
    if (standalone) {
        pending_.push_back({&h, i, h.generation});
        ++liveCount_;
    }
    return i;
}

void TweenManager::Retire(uint32_t i) {
    Hot& h = hot(i);
    if (h.state == State::Free || h.state == State::Dead) return;
    if (++h.generation == 0) h.generation = 1;
    h.state = State::Dead;
    if (!(h.flags & kOwned)) --liveCount_;
    if (h.kind == Kind::Sequence)
        for (uint32_t c = h.seq.head; c != kNone; c = cold(c).next) Retire(c);
    if (updating_)
        retired_.push_back(i);
    else
        Recycle(i);
}

void TweenManager::Recycle(uint32_t i) {
    Hot& h = hot(i);
    if (h.kind == Kind::Float && h.state != State::Free) h.f.setter.~TweenSetter();
    if (h.kind == Kind::Shake) freePaths_.push_back(h.shake.path);
    if (h.state != State::Dead && ++h.generation == 0) h.generation = 1;
    h.state = State::Free;
    h.kind = Kind::Callback;  // a free record holds no payload
    h.target = {};
    Cold& c = cold(i);
    c.onComplete.Reset();
    c.getter.Reset();
    c.parent = kNone;
    c.next = kNone;
    free_.push_back(i);
}

void TweenManager::Complete(uint32_t i) {
    // The record stays readable until the end of this advance, so its callback runs in place.
    Retire(i);
    if (TweenCallback& done = cold(i).onComplete) done();
}

bool TweenManager::IsAlive(uint32_t index, uint32_t generation) const {
    return generation != 0 && index < slotCount_ && Alive(index, generation);
}

bool TweenManager::MayCompleteWithin(uint32_t index, uint32_t generation, float dt) const {
    if (!IsAlive(index, generation)) return true;
    const Hot& h = hot(index);
    const Cold& c = cold(index);
    // A sequence of one loop that runs by itself advances by dt and completes only once its
    // played time reaches its length (AdvanceSequence); one more advance's room leaves no doubt.
    if (h.kind != Kind::Sequence || c.loops != 1 || c.parent != kNone) return true;
    if (h.state != State::Pending && h.state != State::Playing) return true;
    const double step = dt;
    return !(step >= 0 && h.elapsed + 2 * step < static_cast<double>(h.duration));
}

void TweenManager::KillAll() {
    for (uint32_t i = 0; i < slotCount_; ++i) {
        Hot& h = hot(i);
        if ((h.state == State::Pending || h.state == State::Playing) && !(h.flags & kOwned)) Retire(i);
    }
    pending_.clear();
    // During an advance the loop over active_ is still running; it skips what died.
    if (!updating_) active_.clear();
}

// ---- making and setting up ----

Tween TweenManager::NewVector(bool local, Transform& target, Vector3 end, float duration) {
    uint32_t i = Allocate(local ? Kind::LocalMove : Kind::Move, duration, target.handle(), true);
    Hot& h = hot(i);
    h.v.to = end;
    return MakeHandle<Tween>(this, i, h.generation);
}

Tween TweenManager::NewRotation(bool local, Transform& target, Quaternion end, float duration) {
    uint32_t i = Allocate(local ? Kind::LocalRotate : Kind::Rotate, duration, target.handle(), true);
    Hot& h = hot(i);
    h.q.to = end;
    return MakeHandle<Tween>(this, i, h.generation);
}

Tween TweenManager::NewShake(Transform& target, float duration, const ShakePath::Settings& settings) {
    uint32_t i = Allocate(Kind::Shake, duration, target.handle(), true);
    uint32_t path;
    if (!freePaths_.empty()) {
        path = freePaths_.back();
        freePaths_.pop_back();
        paths_[path] = ShakePath(settings);
    } else {
        path = static_cast<uint32_t>(paths_.size());
        paths_.emplace_back(settings);
    }
    Hot& h = hot(i);
    h.shake.path = path;
    return MakeHandle<Tween>(this, i, h.generation);
}

Tween TweenManager::NewFloat(TweenGetter getter, TweenSetter setter, float end, float duration) {
    uint32_t i = Allocate(Kind::Float, duration, {}, true);
    Hot& h = hot(i);
    ::new (&h.f) FloatValue{0, end, std::move(setter)};
    cold(i).getter = std::move(getter);
    return MakeHandle<Tween>(this, i, h.generation);
}

Sequence TweenManager::NewSequence() {
    uint32_t i = Allocate(Kind::Sequence, 0, {}, true);
    Hot& h = hot(i);
    h.seq = {kNone, kNone, 0, 0, kUnknown, 0};
    return MakeHandle<Sequence>(this, i, h.generation);
}

void TweenManager::SetEase(uint32_t index, uint32_t generation, Ease ease) {
    if (IsAlive(index, generation)) hot(index).ease = static_cast<uint8_t>(ease);
}

void TweenManager::SetLoops(uint32_t index, uint32_t generation, int loops, LoopType type) {
    if (!IsAlive(index, generation)) return;
    Hot& h = hot(index);
    if (h.flags & kOwned) return;  // its place on the timeline is fixed
    cold(index).loops = loops < 0 ? -1 : std::max(loops, 1);
    h.flags = static_cast<uint8_t>(type == LoopType::Yoyo ? h.flags | kYoyo : h.flags & ~kYoyo);
}

void TweenManager::SetOnComplete(uint32_t index, uint32_t generation, TweenCallback callback) {
    if (IsAlive(index, generation)) cold(index).onComplete = std::move(callback);
}

void TweenManager::SetLink(uint32_t index, uint32_t generation, ObjectHandle owner) {
    if (!IsAlive(index, generation) || hot(index).kind != Kind::Float) return;
    hot(index).target = owner;
    hot(index).flags &= ~kFast;
    // Its sequence no longer knows its items' targets without looking at each.
    if (const uint32_t parent = cold(index).parent; parent != kNone) hot(parent).flags |= kMixedTargets;
}

void TweenManager::Kill(uint32_t index, uint32_t generation) {
    if (!IsAlive(index, generation)) return;
    uint32_t parent = cold(index).parent;
    Retire(parent != kNone ? parent : index);
}

void TweenManager::Add(Sequence sequence, Tween tween, bool join) {
    if (!IsAlive(sequence.index, sequence.generation) || !IsAlive(tween.index, tween.generation)) return;
    Hot& s = hot(sequence.index);
    Hot& t = hot(tween.index);
    if (s.kind != Kind::Sequence || t.kind == Kind::Sequence || t.kind == Kind::Callback || (t.flags & kOwned)) return;
    t.flags = static_cast<uint8_t>((t.flags | kOwned) & ~kFast);
    --liveCount_;
    // It starts over when the timeline reaches it, reading its start values then.
    t.state = State::Pending;
    t.elapsed = 0;
    Cold& c = cold(tween.index);
    if (c.loops < 0) c.loops = 1;
    float length = t.duration > 0 ? t.duration * static_cast<float>(c.loops) : 0;
    c.parent = sequence.index;
    c.next = kNone;
    c.start = join ? s.seq.lastStart : s.duration;
    c.end = c.start + length;
    if (s.seq.tail == kNone)
        s.seq.head = tween.index;
    else
        cold(s.seq.tail).next = tween.index;
    s.seq.tail = tween.index;
    s.seq.lastStart = c.start;
    s.duration = std::max(s.duration, c.end);
    if (!t.target.IsEmpty()) NoteTarget(s, t.target);
    Unsettle(s);
}

void TweenManager::NoteTarget(Hot& seq, Target target) {
    if (seq.flags & kMixedTargets) return;
    if (seq.target.IsEmpty())
        seq.target = target;
    else if (seq.target.index != target.index || seq.target.serial != target.serial)
        seq.flags |= kMixedTargets;
}

void TweenManager::Unsettle(Hot& seq) {
    seq.seq.quietFrom = kUnknown;
    ++edits_;
}

void TweenManager::AddInterval(Sequence sequence, float seconds) {
    if (!IsAlive(sequence.index, sequence.generation)) return;
    Hot& s = hot(sequence.index);
    if (s.kind != Kind::Sequence) return;
    s.seq.lastStart = s.duration;
    s.duration += std::max(seconds, 0.0f);
    Unsettle(s);
}

void TweenManager::AddCallback(Sequence sequence, TweenCallback callback) {
    if (!IsAlive(sequence.index, sequence.generation) || hot(sequence.index).kind != Kind::Sequence) return;
    uint32_t i = Allocate(Kind::Callback, 0, {}, false);
    Hot& s = hot(sequence.index);
    hot(i).flags = kOwned;
    Cold& c = cold(i);
    c.onComplete = std::move(callback);
    c.parent = sequence.index;
    c.next = kNone;
    c.start = c.end = s.duration;
    if (s.seq.tail == kNone)
        s.seq.head = i;
    else
        cold(s.seq.tail).next = i;
    s.seq.tail = i;
    s.seq.lastStart = s.duration;
    Unsettle(s);
}

// ---- playing ----

void TweenManager::Update(float dt) {
    updating_ = true;
    for (const Entry& e : pending_)
        if (e.record->generation == e.generation && !(e.record->flags & kOwned)) active_.push_back(e);
    pending_.clear();
    // Tweens made by callbacks below go to pending_ and wait for the next advance, so active_
    // keeps its storage for the whole loop; survivors are packed down in order.
    const double step = dt;
    Entry* const begin = active_.data();
    Entry* const end = begin + active_.size();
    Entry* kept = begin;
    for (Entry* it = begin; it != end; ++it) {
        Hot& h = *it->record;
        if (h.generation != it->generation) continue;
        // Most frames of most value tweens: inside the first loop, nothing to resolve. If the
        // setter kills its own tween the entry is kept; it fails the generation test next time.
        if (h.flags & kFast) {
            const double t = h.elapsed + step;
            if (t < h.duration) {
                h.elapsed = t;
                const float u = static_cast<float>(t) * h.invDuration;
                // u < 1 here, so the default curve needs no end-point guard.
                const float k = h.ease == static_cast<uint8_t>(Ease::OutQuad) ? u * (2 - u) : Ease01(h.ease, u);
                h.f.setter(h.f.from + (h.f.to - h.f.from) * k);
                if (kept != it) *kept = *it;
                ++kept;
                continue;
            }
        }
        // A playing sequence of intervals only (a timer) inside its first loop: its advance only
        // moves its time, as AdvanceSequence would with nothing on the timeline.
        if (h.kind == Kind::Sequence && h.state == State::Playing && h.seq.head == kNone) {
            const double t = h.elapsed + step;
            if (t < h.duration) {
                h.elapsed = t;
                if (kept != it) *kept = *it;
                ++kept;
                continue;
            }
        }
        if (h.flags & kOwned) continue;
        if (Advance(it->index, dt)) {
            if (kept != it) *kept = *it;
            ++kept;
        }
    }
    active_.resize(static_cast<size_t>(kept - begin));
    updating_ = false;
    for (uint32_t i : retired_) Recycle(i);
    retired_.clear();
}

bool TweenManager::Advance(uint32_t i, float dt) {
    Hot& h = hot(i);
    if (h.kind == Kind::Sequence) return AdvanceSequence(i, dt);
    const uint32_t generation = h.generation;
    if (h.state == State::Pending) {
        if (!Capture(i)) {
            Retire(i);
            return false;
        }
        if (!Alive(i, generation)) return false;  // its getter killed it
        h.state = State::Playing;
        if (h.kind == Kind::Float && h.target.IsEmpty()) h.flags |= kFast;
    }
    h.elapsed += dt;
    Status s = PlayAt(i, h.elapsed);
    if (!Alive(i, generation)) return false;  // its setter killed it
    if (s == Status::Gone) {
        Retire(i);
        return false;
    }
    if (s == Status::Done) {
        Complete(i);
        return false;
    }
    return true;
}

bool TweenManager::Capture(uint32_t i) {
    Hot& h = hot(i);
    if (h.kind == Kind::Float) {
        if (!h.target.IsEmpty() && !Resolve(h.target)) return false;
        if (TweenGetter& get = cold(i).getter) h.f.from = get();
        return true;
    }
    GameObject* o = Resolve(h.target);
    if (!o) return false;
    Transform& t = o->transform();
    switch (h.kind) {
        case Kind::Move: h.v.from = t.position(); break;
        case Kind::LocalMove: h.v.from = t.localPosition(); break;
        case Kind::Rotate: h.q.from = t.rotation(); break;
        case Kind::LocalRotate: h.q.from = t.localRotation(); break;
        case Kind::Shake: {
            h.shake.from = t.localRotation();
            Random& rng = *random_;
            uint64_t seed = (static_cast<uint64_t>(rng.NextU32()) << 32) | rng.NextU32();
            paths_[h.shake.path].Begin(seed);
            break;
        }
        default: break;
    }
    return true;
}

TweenManager::Status TweenManager::PlayFinal(uint32_t i) {
    Hot& h = hot(i);
    const int loops = cold(i).loops;
    // Yoyo with an even number of loops ends on its way back, at the start.
    bool atStart = (h.flags & kYoyo) && loops > 0 && loops % 2 == 0 && h.duration > 0;
    return Apply(h, atStart ? 0.0f : 1.0f) ? Status::Done : Status::Gone;
}

TweenManager::Status TweenManager::PlayAt(uint32_t i, double t) {
    Hot& h = hot(i);
    const double d = h.duration;
    if (d <= 0) return PlayFinal(i);
    float u;
    if (t < d) {
        u = static_cast<float>(t) * h.invDuration;
    } else {
        double loop = std::floor(t / d);
        const int loops = cold(i).loops;
        if (loops > 0 && loop >= loops) return PlayFinal(i);
        u = static_cast<float>((t - loop * d) / d);
        if ((h.flags & kYoyo) && std::fmod(loop, 2.0) != 0) u = 1 - u;
    }
    return Apply(h, Ease01(h.ease, u)) ? Status::Running : Status::Gone;
}

bool TweenManager::Apply(Hot& h, float e) {
    if (h.kind == Kind::Float) {
        if (!h.target.IsEmpty() && !Resolve(h.target)) return false;
        h.f.setter(e == 1 ? h.f.to : h.f.from + (h.f.to - h.f.from) * e);
        return true;
    }
    GameObject* o = Resolve(h.target);
    if (!o) return false;
    Transform& t = o->transform();
    switch (h.kind) {
        case Kind::Move:
        case Kind::LocalMove: {
            Vector3 p = e == 1 ? h.v.to : h.v.from + (h.v.to - h.v.from) * e;
            if (h.kind == Kind::Move)
                t.SetPosition(p);
            else
                t.SetLocalPosition(p);
            break;
        }
        case Kind::Rotate:
        case Kind::LocalRotate: {
            Quaternion q = e == 0 ? h.q.from : e == 1 ? h.q.to : Quaternion::SlerpUnclamped(h.q.from, h.q.to, e);
            if (h.kind == Kind::Rotate)
                t.SetRotation(q);
            else
                t.SetLocalRotation(q);
            break;
        }
        case Kind::Shake: {
            Vector3 offset = paths_[h.shake.path].OffsetAt(e);
            // A zero offset gives back the start rotation bit for bit.
            t.SetLocalRotation(offset == Vector3::zero() ? h.shake.from : h.shake.from * Quaternion::Euler(offset));
            break;
        }
        default: break;
    }
    return true;
}

// ---- sequences ----

bool TweenManager::TargetsAlive(uint32_t seq) const {
    // Items of a sequence mostly share one target, which the sequence then keeps: every item's
    // answer is that target's (or there is no target to lose).
    const Hot& s = hot(seq);
    if (!(s.flags & kMixedTargets)) return s.target.IsEmpty() || Resolve(s.target) != nullptr;
    // Otherwise an item whose target is the last one checked has the same answer.
    Target checked;
    for (uint32_t c = hot(seq).seq.head; c != kNone; c = cold(c).next) {
        const Hot& h = hot(c);
        if (h.target.IsEmpty() || (h.target.index == checked.index && h.target.serial == checked.serial)) continue;
        if (!Resolve(h.target)) return false;
        checked = h.target;
    }
    return true;
}

bool TweenManager::AdvanceSequence(uint32_t i, float dt) {
    Hot& s = hot(i);
    const uint32_t generation = s.generation;
    if (s.state == State::Pending) {
        s.state = State::Playing;
        if (s.duration <= 0) cold(i).loops = 1;
    }
    if (!TargetsAlive(i)) {
        Retire(i);
        return false;
    }
    const double length = s.duration;
    const double target = s.elapsed + dt;
    for (;;) {
        const double loopStart = static_cast<double>(s.seq.loop) * length;
        const double loopEnd = loopStart + length;
        const bool endsLoop = target >= loopEnd;
        const double from = s.elapsed - loopStart;
        const double to = endsLoop ? length : target - loopStart;
        bool backward = (s.flags & kYoyo) && (s.seq.loop % 2) != 0;
        bool ok = backward ? PlayBackward(i, generation, length - from, length - to)
                           : PlayForward(i, generation, from, to);
        if (!ok || !Alive(i, generation)) return false;
        if (!endsLoop) {
            s.elapsed = target;
            return true;
        }
        s.elapsed = loopEnd;
        ++s.seq.loop;
        if (cold(i).loops > 0 && s.seq.loop >= cold(i).loops) {
            Complete(i);
            return false;
        }
        for (uint32_t c = s.seq.head; c != kNone; c = cold(c).next) hot(c).flags &= ~kDonePass;
        s.seq.quietFrom = kUnknown;
    }
}

bool TweenManager::PlayForward(uint32_t seq, uint32_t generation, double from, double to) {
    // Steps from one item boundary to the next, so that whatever ends inside the step has
    // completed (and its callbacks have run) before anything later starts.
    SequenceValue& sv = hot(seq).seq;
    if (sv.head == kNone) return true;  // intervals only: a timer
    const uint64_t edits = edits_;
    double now = from;
    // The first step may start where the last one ended with its boundary kept (see quietFrom).
    bool known = now == sv.quietFrom;
    for (;;) {
        // The first item boundary after now.
        double until = std::numeric_limits<double>::infinity();
        if (known) {
            until = sv.quietUntil;
            known = false;
        } else {
            for (uint32_t c = sv.head; c != kNone; c = cold(c).next) {
                if (hot(c).flags & kDonePass) continue;
                const Cold& cc = cold(c);
                double boundary = cc.start > now ? cc.start : cc.end;
                if (boundary > now && boundary < until) until = boundary;
            }
        }
        const double next = until < to ? until : to;
        for (uint32_t c = hot(seq).seq.head; c != kNone; c = cold(c).next) {
            Hot& h = hot(c);
            Cold& cc = cold(c);
            if (h.flags & kDonePass) continue;
            if (cc.start > next) break;  // items are in timeline order
            if (h.kind == Kind::Callback) {
                h.flags |= kDonePass;
                if (cc.onComplete) cc.onComplete();
                if (!Alive(seq, generation)) return false;
                continue;
            }
            if (h.state == State::Pending) {
                if (!Capture(c)) {
                    Retire(seq);
                    return false;
                }
                if (!Alive(seq, generation)) return false;
                h.state = State::Playing;
            }
            bool finished = next >= cc.end;
            Status s = finished ? PlayFinal(c) : PlayAt(c, next - cc.start);
            if (!Alive(seq, generation)) return false;
            if (s == Status::Gone) {
                Retire(seq);
                return false;
            }
            if (finished) {
                h.flags |= kDonePass;
                if (cc.onComplete) {
                    cc.onComplete();
                    if (!Alive(seq, generation)) return false;
                }
            }
        }
        if (next >= to) {
            // Beyond to, nothing started, ended or was added in this step: the next step, from to,
            // has the same items ahead and so the same first boundary.
            if (until > to && edits_ == edits) {
                sv.quietFrom = to;
                sv.quietUntil = until;
            } else {
                sv.quietFrom = kUnknown;
            }
            return true;
        }
        now = next;
    }
}

bool TweenManager::PlayBackward(uint32_t seq, uint32_t generation, double from, double to) {
    // Latest items first, so that where items overlap the earlier one has the last word, as it
    // had on the way out. Only items whose span meets this step are touched.
    hot(seq).seq.quietFrom = kUnknown;
    scratch_.clear();
    for (uint32_t c = hot(seq).seq.head; c != kNone; c = cold(c).next) scratch_.push_back(c);
    for (size_t n = scratch_.size(); n-- > 0;) {
        uint32_t c = scratch_[n];
        Hot& h = hot(c);
        const Cold& cc = cold(c);
        if (h.kind == Kind::Callback || h.state != State::Playing || cc.start > from || cc.end < to) continue;
        Status s = to >= cc.end ? PlayFinal(c) : PlayAt(c, std::max(0.0, to - cc.start));
        if (!Alive(seq, generation)) return false;
        if (s == Status::Gone) {
            Retire(seq);
            return false;
        }
    }
    for (size_t n = scratch_.size(); n-- > 0;) {
        uint32_t c = scratch_[n];
        if (hot(c).kind != Kind::Callback) continue;
        Cold& cc = cold(c);
        if (cc.start > to && cc.start < from && cc.onComplete) {
            cc.onComplete();
            if (!Alive(seq, generation)) return false;
        }
    }
    return true;
}

}  // namespace yf

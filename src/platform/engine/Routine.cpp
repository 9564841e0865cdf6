#include "platform/engine/Routine.h"

#include "platform/engine/RunContext.h"

namespace yf {

RoutineState RoutineHandle::state() const {
    return scheduler_ ? scheduler_->StateOf(id_) : RoutineState::Cancelled;
}

bool RoutineHandle::IsRunning() const { return scheduler_ && scheduler_->IsRunning(id_); }

void RoutineHandle::Stop() const {
    if (scheduler_) scheduler_->Stop(id_);
}

RoutineHandle RoutineScheduler::Start(ComponentHandle owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint64_t id = nextId_++;
    entries_.push_back(Entry{h, owner, id});
    Resume(entries_.size() - 1);
    if (depth_ == 0) Sweep();
    return RoutineHandle(*this, id);
}

void RoutineScheduler::Resume(size_t index) {
    // The vector may grow while the routine runs (it may start others), so re-index afterwards.
    Routine::Handle h = entries_[index].h;
    uint64_t id = entries_[index].id;
    entries_[index].executing = true;
    if (entries_[index].state != RoutineState::Cancelled) entries_[index].state = RoutineState::Running;
    ++depth_;
    h.resume();
    --depth_;
    for (size_t i = index; i < entries_.size(); ++i) {
        if (entries_[i].id != id) continue;
        Entry& e = entries_[i];
        e.executing = false;
        if (e.state != RoutineState::Cancelled) e.state = h.done() ? RoutineState::Done : RoutineState::Waiting;
        if (e.ended()) sweepDue_ = true;
        if (!h.done()) {
            e.suspendFrame = clock_->frameCount;
            e.suspendTime = clock_->time;
        }
        break;
    }
}

void RoutineScheduler::ResumeDue() {
    const size_t n = entries_.size();
    const uint64_t frame = clock_->frameCount;
    const double now = clock_->time;
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.state != RoutineState::Waiting) continue;
        if (frame <= e.suspendFrame) continue;
        const auto& p = e.h.promise();
        // The small slack absorbs the rounding of summed frame durations (0.05 s at 1/240 s is
        // twelve frames, not thirteen).
        if (p.wait == Routine::Wait::Seconds && now - e.suspendTime + 1e-9 < p.seconds) continue;
        // Asked only of a routine that is due: removing an object stops its components' routines
        // at once (StopOwnedBy), so a waiting routine has its owner until it would run.
        if (!e.owner.Get()) {
            e.state = RoutineState::Cancelled;
            sweepDue_ = true;
            continue;
        }
        Resume(i);
    }
    Sweep();
}

void RoutineScheduler::StopOwnedBy(ComponentHandle owner) {
    for (Entry& e : entries_)
        if (e.owner == owner && !e.ended()) {
            e.state = RoutineState::Cancelled;
            sweepDue_ = true;
        }
    if (depth_ == 0) Sweep();
}

void RoutineScheduler::Stop(uint64_t id) {
    for (Entry& e : entries_)
        if (e.id == id && !e.ended()) {
            e.state = RoutineState::Cancelled;
            sweepDue_ = true;
        }
    if (depth_ == 0) Sweep();
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    const RoutineState s = StateOf(id);
    return s == RoutineState::Waiting || s == RoutineState::Running;
}

RoutineState RoutineScheduler::StateOf(uint64_t id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return e.state;
    // Asked rarely, appended often: a plain search keeps the sweep free of work.
    for (auto it = ended_.rbegin(); it != ended_.rend(); ++it)
        if (it->first == id) return it->second;
    return RoutineState::Cancelled;
}

size_t RoutineScheduler::runningCount() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (!e.ended()) ++n;
    return n;
}

void RoutineScheduler::Sweep() {
    if (!sweepDue_) return;
    sweepDue_ = false;
    size_t w = 0;
    for (size_t r = 0; r < entries_.size(); ++r) {
        Entry& e = entries_[r];
        if (e.ended() && !e.executing) {
            e.h.destroy();
            ended_.emplace_back(e.id, e.state);
            continue;
        }
        // Its own resumption ends it; the sweep after that takes it.
        if (e.ended()) sweepDue_ = true;
        if (w != r) entries_[w] = e;
        ++w;
    }
    entries_.resize(w);
}

void RoutineScheduler::Clear() {
    for (Entry& e : entries_)
        if (!e.ended()) e.state = RoutineState::Cancelled;
    sweepDue_ = true;
    if (depth_ == 0) Sweep();
}

}  // namespace yf

#include "platform/engine/Routine.h"

#include "platform/engine/RunContext.h"

namespace yf {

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
    entries_[index].running = true;
    ++depth_;
    h.resume();
    --depth_;
    for (size_t i = index; i < entries_.size(); ++i) {
        if (entries_[i].id != id) continue;
        Entry& e = entries_[i];
        e.running = false;
        if (h.done()) {
            e.cancelled = true;
        } else {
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
        if (e.cancelled || e.running) continue;
        if (!e.owner.Get()) {
            e.cancelled = true;
            continue;
        }
        if (frame <= e.suspendFrame) continue;
        const auto& p = e.h.promise();
        // The small slack absorbs the rounding of summed frame durations (0.05 s at 1/240 s is
        // twelve frames, not thirteen).
        if (p.wait == Routine::Wait::Seconds && now - e.suspendTime + 1e-9 < p.seconds) continue;
        Resume(i);
    }
    Sweep();
}

void RoutineScheduler::StopOwnedBy(ComponentHandle owner) {
    for (Entry& e : entries_)
        if (e.owner == owner) e.cancelled = true;
    if (depth_ == 0) Sweep();
}

void RoutineScheduler::Stop(uint64_t id) {
    for (Entry& e : entries_)
        if (e.id == id) e.cancelled = true;
    if (depth_ == 0) Sweep();
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return !e.cancelled;
    return false;
}

size_t RoutineScheduler::runningCount() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (!e.cancelled) ++n;
    return n;
}

void RoutineScheduler::Sweep() {
    size_t w = 0;
    for (size_t r = 0; r < entries_.size(); ++r) {
        Entry& e = entries_[r];
        if (e.cancelled && !e.running) {
            e.h.destroy();
            continue;
        }
        if (w != r) entries_[w] = e;
        ++w;
    }
    entries_.resize(w);
}

void RoutineScheduler::Clear() {
    for (Entry& e : entries_) e.cancelled = true;
    if (depth_ == 0) Sweep();
}

}  // namespace yf

#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/scene/Handle.h"

namespace yf {

struct FrameTime;
class RoutineScheduler;

// A timed routine: a C++20 coroutine owned by a component. Write it as a member function that
// returns Routine and uses `co_await WaitSeconds(t)` or `co_await NextFrame()`; start it with
// Component::StartRoutine.
class Routine {
public:
    enum class Wait { None, Frame, Seconds };
    struct promise_type {
        Wait wait = Wait::None;
        double seconds = 0;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

// Resumes in the first frame after `seconds` of game time have passed; 0 or less means next frame.
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::Wait::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::Wait::Frame; }
    void await_resume() const noexcept {}
};

// Where a started routine is. Waiting: suspended at a wait. Running: executing now (it asked
// about itself, or a routine it started did). Done: ran to its end. Cancelled: stopped, or its
// owner went (with its object or its scene) before it ended.
enum class RoutineState { Waiting, Running, Done, Cancelled };

// Names one started routine; stopping it or asking for its state works after it ended too.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler& scheduler, uint64_t id) : scheduler_(&scheduler), id_(id) {}
    uint64_t id() const { return id_; }
    // The empty handle names no routine and reports Cancelled.
    RoutineState state() const;
    // Waiting or running.
    bool IsRunning() const;
    void Stop() const;
    explicit operator bool() const { return id_ != 0; }

private:
    RoutineScheduler* scheduler_ = nullptr;
    uint64_t id_ = 0;
};

// The engine's scheduler of timed routines, each in one RoutineState. The frames of ended routines
// are freed only when no routine is executing them; their final state is kept for their handles.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameTime& clock) : clock_(&clock) {}
    ~RoutineScheduler() { Clear(); }

    RoutineHandle Start(ComponentHandle owner, Routine routine);
    // Frame phase: resumes every routine whose wait is over (routines started during this phase
    // wait for the next frame).
    void ResumeDue();
    void StopOwnedBy(ComponentHandle owner);
    void Stop(uint64_t id);
    bool IsRunning(uint64_t id) const;
    RoutineState StateOf(uint64_t id) const;
    void Clear();
    size_t runningCount() const;

private:
    struct Entry {
        Routine::Handle h;
        ComponentHandle owner;
        uint64_t id = 0;
        uint64_t suspendFrame = 0;
        double suspendTime = 0;
        RoutineState state = RoutineState::Running;
        // Being executed; a routine cancelled from inside stays so until it suspends.
        bool executing = false;
        bool ended() const { return state == RoutineState::Done || state == RoutineState::Cancelled; }
    };
    void Resume(size_t index);
    void Sweep();

    const FrameTime* clock_;
    std::vector<Entry> entries_;
    // Final states of swept routines, by id, for the engine's life (16 bytes a routine).
    std::vector<std::pair<uint64_t, RoutineState>> ended_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
    // Some entry has ended since the last sweep (or could not be swept while executing); without
    // one a sweep would keep every entry where it is.
    bool sweepDue_ = false;
};

}  // namespace yf

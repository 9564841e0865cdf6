#include "autoplay/LookAhead.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "sim/GameSnapshot.h"
#include "sim/InputFeed.h"
#include "core/GameManager.h"
#include "level/Level.h"
#include "level/LevelController.h"
#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf::app {

namespace {

using Json = nlohmann::json;

Json MoveJson(const SwipeMove& m) {
    return {{"tank", {m.tank.index, m.tank.serial}},
            {"name", m.tankName},
            {"forward", m.forward},
            {"delta", {m.delta.x, m.delta.y}}};
}

SwipeMove MoveFromJson(const Json& j) {
    SwipeMove m;
    m.tank.index = j.at("tank").at(0).get<uint32_t>();
    m.tank.serial = j.at("tank").at(1).get<uint32_t>();
    m.tankName = j.at("name").get<std::string>();
    m.forward = j.at("forward").get<bool>();
    m.delta = {j.at("delta").at(0).get<float>(), j.at("delta").at(1).get<float>()};
    return m;
}

std::string ResultText(const LookResult& r) {
    Json next = Json::array();
    for (const SwipeMove& m : r.next) next.push_back(MoveJson(m));
    Json made = Json::array();
    for (const SwipeMove& m : r.made) made.push_back(MoveJson(m));
    Json j = {{"applied", r.applied},
              {"made", made},
              {"exact", r.exact},
              {"failure", r.failure},
              {"entered", r.entered},
              {"yardKey", r.yardKey},
              {"next", next},
              {"outcome", static_cast<int>(r.outcome)},
              {"outcomeTime", r.outcomeTime},
              {"cut", r.cut},
              {"settledTime", r.settledTime},
              {"soldiersAlive", r.soldiersAlive},
              {"tanksAlive", r.tanksAlive},
              {"frames", r.frames}};
    return j.dump();
}

std::optional<LookResult> ResultFromText(const std::string& text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    try {
        LookResult r;
        r.ran = true;
        r.applied = j.at("applied").get<bool>();
        r.failure = j.at("failure").get<std::string>();
        r.entered = j.at("entered").get<bool>();
        r.yardKey = j.at("yardKey").get<std::string>();
        for (const Json& m : j.at("next")) r.next.push_back(MoveFromJson(m));
        for (const Json& m : j.at("made")) r.made.push_back(MoveFromJson(m));
        r.exact = j.at("exact").get<bool>();
        r.outcome = static_cast<LookResult::Outcome>(j.at("outcome").get<int>());
        r.outcomeTime = j.at("outcomeTime").get<double>();
        r.cut = j.at("cut").get<bool>();
        r.settledTime = j.at("settledTime").get<double>();
        r.soldiersAlive = j.at("soldiersAlive").get<int>();
        r.tanksAlive = j.at("tanksAlive").get<int>();
        r.frames = j.at("frames").get<uint64_t>();
        return r;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// Where a child finds its result pipe and go socket once isolated.
constexpr int kResultFd = 3;
constexpr int kGoFd = 4;

// The child keeps only its result pipe, as kResultFd, and its go socket (when it has one), as
// kGoFd: standard streams go to /dev/null and every other descriptor of the run (trace, analytics,
// store) is closed, so nothing the copy's game does can reach them.
void IsolateChild(int resultFd, int goFd) {
    // Lifted above the two fixed numbers first, so that moving one cannot close the other.
    resultFd = ::fcntl(resultFd, F_DUPFD, kGoFd + 1);
    if (goFd >= 0) goFd = ::fcntl(goFd, F_DUPFD, kGoFd + 1);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
    }
    ::dup2(resultFd, kResultFd);
    if (goFd >= 0) ::dup2(goFd, kGoFd);
    ::close_range(goFd >= 0 ? kGoFd + 1 : kResultFd + 1, ~0u, 0);
}

// Blocks until the parent lets the copy go on; false when the parent is gone.
bool AwaitGo() {
    char go = 0;
    for (;;) {
        ssize_t n = ::read(kGoFd, &go, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1;
    }
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// What tells a copy that its level is over, read from the managers without walking the level:
// the same fields the snapshot's level view reads.
struct LevelEnd {
    bool failed = false;
    ObjectHandle level;
    int levelsWon = 0;
    bool done = false;

    static LevelEnd Read(Engine& engine) {
        LevelEnd e;
        Scene& scene = engine.scene();
        if (const GameManager* gm = scene.FindObjectOfType<GameManager>()) e.failed = gm->gameStatus == GameStatus::FAIL;
        e.levelsWon = LevelController::levelsWon(engine.runState());
        if (LevelController* lc = scene.FindObjectOfType<LevelController>()) {
            if (GameObject* root = lc->currentLevelTransform.Get()) e.level = root->handle();
            if (const Level* level = lc->currentLevel.Get()) e.done = level->isDone;
        }
        return e;
    }
};

// A rollout read only for a win looks this often whether a tank can still reach the road's end.
constexpr uint64_t kStillCheckFrames = 30;
// How long every tank must have been parked or dead: longer than the shake of a bumped tank.
constexpr double kStillSeconds = 1.0;

bool OnRoad(TankState s) { return s == TankState::ENTERING || s == TankState::ON_ROAD || s == TankState::ARRIVED; }

// Whether a copy plays on after its yard settled, from what it reported then.
bool Rolls(const LookJob& job, const LookResult& settled) {
    return job.rollout == LookJob::Rollout::ALWAYS ||
           (job.rollout == LookJob::Rollout::IF_ENTERED && settled.applied && settled.entered);
}

}  // namespace

std::string YardKey(const LevelView& level) {
    std::ostringstream key;
    for (const TankView& t : level.tanks) {
        key << t.handle.index << '.' << t.handle.serial << ':';
        if (t.state == TankState::PARKED) {
            // A tenth of a unit merges places that two orders of swipes reach with float noise.
            key << std::lround(t.position.x * 10) << ',' << std::lround(t.position.z * 10) << ','
                << std::lround(t.forward.x) << ',' << std::lround(t.forward.z);
        } else {
            key << TankStateName(t.state);
        }
        key << ';';
    }
    return key.str();
}

LookResult SimulateJob(Engine& engine, YardWatch watch, const LookJob& job, const LookSettings& settings,
                       const std::function<void(const LookResult&)>& settled) {
    LookResult r;
    r.ran = true;
    const uint64_t firstFrame = engine.frameCount();
    const double start = engine.time();

    InputFeed feed(engine);
    std::optional<Vector2> down, up;
    engine.inputHook = [&] {
        if (down) feed.Down(*down);
        if (up) feed.Up(*up);
        down.reset();
        up.reset();
    };
    // Its swipes press in one frame and release in the next.
    const bool together = std::exchange(engine.runState().pressAndReleaseTogether, false);

    GameSnapshot game = GameSnapshot::Take(engine);
    const LevelEnd before = LevelEnd::Read(engine);
    auto over = [&] { return r.outcome != LookResult::Outcome::OPEN; };
    auto judge = [&] {
        if (over()) return;
        const LevelEnd now = LevelEnd::Read(engine);
        if (now.failed) {
            r.outcome = LookResult::Outcome::LOST;
            r.outcomeTime = engine.time();
        } else if (now.level != before.level || now.levelsWon > before.levelsWon || now.done) {
            // The level is done without a failure: a tank reached the end. The colour animation
            // and the glide to the next level that follow change nothing about that.
            r.outcome = LookResult::Outcome::WON;
            r.outcomeTime = engine.time();
        }
    };
    // While swipes are to come, the yard is watched frame by frame as the run watches it.
    auto step = [&] {
        engine.Step();
        game = GameSnapshot::Take(engine);
        watch.Update(game.level, game.gameStatus == GameStatus::PLAY);
        judge();
    };
    // Playing on without input, nothing reads the yard until the copy stops, so the snapshot is
    // taken once at the end instead of every frame; the level's end is read the same way as above.
    bool stale = false;
    auto playOn = [&] {
        engine.Step();
        stale = true;
        judge();
    };
    auto tank = [&](ObjectHandle h) { return game.level.FindTank(h); };

    // Makes one swipe in the first frame the yard is ready; the empty text when it drove its tank.
    bool fed = false;
    auto swipe = [&](const SwipeMove& want) -> std::string {
        fed = false;
        const double since = engine.time();
        while (!watch.ready() && !over() && engine.time() - since < settings.settleLimit) step();
        if (over()) return "the level ended before it";
        if (!watch.ready()) return "the yard did not settle within " + std::to_string(settings.settleLimit) + " s";
        const TankView* t = tank(want.tank);
        if (!t || t->state != TankState::PARKED) return "the tank is not parked";
        std::optional<SwipeMove> move = MoveFor(*t, want.forward);
        std::optional<SwipePoints> points = move ? PointsFor(engine, *move) : std::nullopt;
        if (!points) return move ? "no camera to aim with" : "the tank faces off the axes and only drives backward";
        fed = true;
        down = points->press;
        step();
        up = points->release;
        step();
        t = tank(want.tank);
        if (!t || t->state == TankState::PARKED) return "the press did not reach the tank (something stands in front of it)";
        return "";
    };

    r.applied = true;
    ObjectHandle lastTank;
    for (size_t i = 0; i < job.swipes.size(); ++i) {
        const SwipeMove& want = job.swipes[i];
        std::string why = swipe(want);
        if (!why.empty()) {
            r.applied = false;
            r.failure = "swipe " + std::to_string(i + 1) + " (" + want.tankName + " " + want.directionName() + "): " + why;
            break;
        }
        lastTank = want.tank;
    }

    // From here a copy with nothing to make after its swipes gives no input, so what only input
    // reads (the tanks' sensors) is not measured while its yard settles and after; the run's own
    // value comes back when the job is done.
    const bool inputEnded = engine.runState().inputEnded;
    if (job.then.empty()) engine.runState().inputEnded = true;
    if (r.applied && !job.swipes.empty()) {
        const double since = engine.time();
        while (!watch.settled() && !over() && engine.time() - since < settings.settleLimit) step();
        const TankView* t = tank(lastTank);
        r.entered = t && OnRoad(t->state);
    }
    r.settledTime = engine.time();
    r.yardKey = YardKey(game.level);
    if (watch.ready()) r.next = CandidateMoves(game.level);
    if (settled) {
        r.frames = engine.frameCount() - firstFrame;
        settled(r);
    }

    if (Rolls(job, r)) {
        for (const SwipeMove& m : job.then) {
            if (over()) break;
            const TankView* t = tank(m.tank);
            if (!t || t->state != TankState::PARKED) continue;
            if (swipe(m).empty()) {
                r.made.push_back(m);
            } else if (fed) {
                r.exact = false;
                break;
            }
        }
        // Without input a parked tank moves only by the shake a driving tank's bump gives it, and
        // only a tank that drives into the road's trigger goes onto the road; a dead one has left
        // the road for good. So once every tank has been parked or dead, and no parked one has
        // moved, for longer than a shake, none will reach the road's end and the level will not
        // be won.
        // The game time since which every tank has been still, and the tanks then; negative while
        // one is not.
        double stillSince = -1;
        std::vector<TankView> stillTanks;
        uint64_t sinceCheck = 0;
        // From here the copy gives no input either way.
        engine.runState().inputEnded = true;
        while (!over() && engine.time() - start < settings.horizon) {
            playOn();
            if (!job.winOnly || ++sinceCheck < kStillCheckFrames || over()) continue;
            sinceCheck = 0;
            std::vector<TankView> tanks = LevelView::Take(engine).tanks;
            bool still = tanks.size() == stillTanks.size() || stillSince < 0;
            for (size_t i = 0; still && i < tanks.size(); ++i) {
                const TankView& t = tanks[i];
                still = t.state == TankState::PARKED || t.state == TankState::DEAD;
                if (still && stillSince >= 0) {
                    const TankView& then = stillTanks[i];
                    still = t.handle == then.handle && t.state == then.state &&
                            (t.state == TankState::DEAD || (t.position == then.position && t.rotation == then.rotation));
                }
            }
            if (!still) {
                stillSince = -1;
            } else if (stillSince < 0) {
                stillSince = engine.time();
                stillTanks = std::move(tanks);
            } else if (engine.time() - stillSince >= kStillSeconds) {
                r.cut = true;
                break;
            }
        }
    }
    engine.runState().inputEnded = inputEnded;

    if (stale) game = GameSnapshot::Take(engine);
    for (const UnitView& u : game.level.units) r.soldiersAlive += u.soldiers;
    for (const TankView& t : game.level.tanks) r.tanksAlive += t.state != TankState::DEAD;
    r.frames = engine.frameCount() - firstFrame;
    engine.runState().pressAndReleaseTogether = together;
    engine.inputHook = nullptr;
    return r;
}

std::vector<LookResult> LookAhead::Run(const std::vector<LookJob>& first, const FollowUp& follow) {
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<LookJob> jobs = first;
    std::vector<LookResult> results(jobs.size());
    // What each job of the first batch reported once its yard settled; the follow-up starts
    // when all of them have.
    std::vector<LookResult> settled(first.size());
    std::vector<bool> heard(first.size(), false);
    size_t unheard = first.size();
    bool followed = !follow;
    // With a follow-up to come, a copy of the first batch waits after its settled report until
    // the parent lets it play on: the follow-up's sequences are the longest rollouts, so they get
    // the free places first, and the yards still settling are not held up by rollouts. Waiting
    // changes nothing a copy computes, only when.
    const bool hold = !followed;
    struct Child {
        pid_t pid;
        int fd;
        // The parent's end of the go socket, or -1 for a copy that never waits.
        int goFd;
        size_t job;
        std::string text;
        // It reported its settled yard and waits to be let go on.
        bool waiting = false;
    };
    std::vector<Child> running;
    size_t next = 0;
    const size_t parallel = static_cast<size_t>(settings_.jobs < 1 ? 1 : settings_.jobs);

    auto launch = [&](size_t j) -> bool {
        const bool holds = hold && j < first.size();
        int fds[2];
        int go[2] = {-1, -1};
        if (::pipe(fds) != 0) return false;
        // A socket, not a pipe: telling a copy that died meanwhile to go on must not raise SIGPIPE.
        if (holds && ::socketpair(AF_UNIX, SOCK_STREAM, 0, go) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        pid_t pid = ::fork();
        if (pid < 0) {
            for (int fd : {fds[0], fds[1], go[0], go[1]})
                if (fd >= 0) ::close(fd);
            return false;
        }
        if (pid == 0) {
            IsolateChild(fds[1], go[0]);
            ::alarm(settings_.wallLimit);
            // The settled yard goes first, on a line of its own, so the parent can go on from it
            // while this copy plays on (or waits to).
            LookResult r = SimulateJob(engine_, watch_, jobs[j], settings_, [&](const LookResult& part) {
                WriteAll(kResultFd, ResultText(part) + "\n");
                if (holds && Rolls(jobs[j], part) && !AwaitGo()) ::_exit(1);
            });
            WriteAll(kResultFd, ResultText(r));
            // No destructors, no flushing of the run's buffers, no exit handlers: the copy leaves
            // the run's files as they were.
            ::_exit(0);
        }
        ::close(fds[1]);
        if (holds) ::close(go[0]);
        running.push_back({pid, fds[0], go[1], j, {}});
        ++copies_;
        return true;
    };

    // The copy names tanks by index and serial; they are objects of this run.
    auto adopt = [&](LookResult& r) {
        for (SwipeMove& m : r.next) m.tank.run = &engine_.run();
        for (SwipeMove& m : r.made) m.tank.run = &engine_.run();
    };
    auto hear = [&](size_t job, LookResult r) {
        if (job >= first.size() || heard[job]) return;
        heard[job] = true;
        settled[job] = std::move(r);
        --unheard;
    };

    auto finish = [&](Child& c) {
        ::close(c.fd);
        if (c.goFd >= 0) ::close(c.goFd);
        int status = 0;
        while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
        }
        LookResult& r = results[c.job];
        const size_t line = c.text.find('\n');
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && line != std::string::npos) {
            if (std::optional<LookResult> parsed = ResultFromText(c.text.substr(line + 1))) {
                r = std::move(*parsed);
                adopt(r);
                frames_ += r.frames;
                hear(c.job, r);
                return;
            }
        }
        r.ran = false;
        if (WIFSIGNALED(status))
            r.failure = std::string("the look-ahead copy was stopped by signal ") + std::to_string(WTERMSIG(status)) +
                        (WTERMSIG(status) == SIGALRM ? " (its wall-clock limit)" : "");
        else
            r.failure = "the look-ahead copy gave no result";
        hear(c.job, r);
    };

    auto startFollowUp = [&] {
        if (followed || unheard > 0) return;
        followed = true;
        for (LookJob& job : follow(settled)) jobs.push_back(std::move(job));
        results.resize(jobs.size());
    };

    // Copies that take a place: the running ones that do not wait.
    auto busy = [&] {
        return static_cast<size_t>(std::count_if(running.begin(), running.end(), [](const Child& c) { return !c.waiting; }));
    };
    // Once the follow-up has started, the waiting copies go on in job order as places free up.
    auto letGo = [&] {
        for (Child& c : running) {
            if (!c.waiting) continue;
            c.waiting = false;
            const char go = 1;
            // A copy that went meanwhile is heard as gone by its result pipe.
            while (::send(c.goFd, &go, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
            }
            return;
        }
    };

    for (startFollowUp(); next < jobs.size() || !running.empty(); startFollowUp()) {
        for (size_t places = busy(); places < parallel; ++places) {
            if (next < jobs.size()) {
                if (!launch(next)) {
                    // Out of processes: wait for the running ones first; with none running, give up on it.
                    if (!running.empty()) break;
                    results[next].ran = false;
                    results[next].failure = std::string("cannot start a look-ahead copy: ") + std::strerror(errno);
                    hear(next, results[next]);
                }
                ++next;
            } else if (followed && std::any_of(running.begin(), running.end(), [](const Child& c) { return c.waiting; })) {
                letGo();
            } else {
                break;
            }
        }
        if (running.empty()) continue;
        std::vector<pollfd> polls;
        for (const Child& c : running) polls.push_back({c.fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            // Nothing sensible is left but to read each pipe to its end in turn.
            for (pollfd& p : polls) p.revents = POLLIN;
        }
        for (size_t i = polls.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = running[i];
            char buffer[4096];
            ssize_t n = ::read(c.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                const bool hadLine = c.text.find('\n') != std::string::npos;
                c.text.append(buffer, static_cast<size_t>(n));
                const size_t line = c.text.find('\n');
                if (!hadLine && line != std::string::npos) {
                    std::optional<LookResult> part = ResultFromText(c.text.substr(0, line));
                    // A copy that holds waits now unless its report says it stops here; one whose
                    // report cannot be read is taken as waiting, and let go in its turn.
                    c.waiting = c.goFd >= 0 && (!part || Rolls(jobs[c.job], *part));
                    if (part) {
                        adopt(*part);
                        hear(c.job, std::move(*part));
                    }
                }
                continue;
            }
            finish(c);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    wall_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return results;
}

}  // namespace yf::app

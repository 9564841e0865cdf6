#include "autoplay/Autoplayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <utility>

#include "sim/SimOutput.h"
#include "core/Button.h"
#include "platform/engine/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf::app {

namespace {

using Outcome = LookResult::Outcome;

// Without a level sequence there is nothing to play; this long is enough to be sure.
constexpr double kNoLevelsAfter = 10.0;
// The solver's longest silence on standard error, in wall-clock seconds.
constexpr int kProgressSeconds = 3;
// Game time a run may spend outside its levels: in the menu and between levels.
constexpr double kMenuSeconds = 60.0;

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f s", s);
    return buf;
}

bool LostBeforeSettling(const LookResult& r) { return r.outcome == Outcome::LOST && r.outcomeTime <= r.settledTime; }

// Earlier win first; then fewer swipes.
bool BetterWin(const LookResult& a, size_t aSwipes, const LookResult& b, size_t bSwipes) {
    if (a.outcomeTime != b.outcomeTime) return a.outcomeTime < b.outcomeTime;
    return aSwipes < bSwipes;
}

// Of moves that leave the level unwon: open at the horizon beats lost, a later loss beats an
// earlier one, then fewer soldiers left, more tanks alive, fewer swipes.
bool BetterOpen(const LookResult& a, size_t aSwipes, const LookResult& b, size_t bSwipes) {
    int ra = a.outcome == Outcome::OPEN ? 1 : 0, rb = b.outcome == Outcome::OPEN ? 1 : 0;
    if (ra != rb) return ra > rb;
    if (a.outcome == Outcome::LOST && a.outcomeTime != b.outcomeTime) return a.outcomeTime > b.outcomeTime;
    if (a.soldiersAlive != b.soldiersAlive) return a.soldiersAlive < b.soldiersAlive;
    if (a.tanksAlive != b.tanksAlive) return a.tanksAlive > b.tanksAlive;
    return aSwipes < bSwipes;
}

std::string Prediction(const LookResult& r, bool withOthers) {
    const std::string after = withOthers ? "with the other tanks sent after it, " : "without more swipes ";
    if (r.cut) return "a tank goes onto the road; " + after + "no tank reaches the end of the road";
    switch (r.outcome) {
        case Outcome::WON: return "the level is won at " + Seconds(r.outcomeTime);
        case Outcome::LOST: return "a tank goes onto the road; " + after + "the level is lost at " + Seconds(r.outcomeTime);
        case Outcome::OPEN: break;
    }
    return "a tank goes onto the road; " + after + "the level is still open at the horizon";
}

}  // namespace

void Autoplayer::Begin(SimRunner& runner) {
    look_ = std::make_unique<LookAhead>(runner.engine(), watch_, settings_.look);
}

std::string Autoplayer::Describe(const std::vector<SwipeMove>& swipes) {
    std::string s;
    for (const SwipeMove& m : swipes) s += (s.empty() ? "" : ", ") + m.tankName + " " + m.directionName();
    return s.empty() ? "no swipe" : s;
}

std::string Autoplayer::Where(SimRunner& runner) const {
    std::string s = std::string(settings_.mode == AutoplaySettings::Mode::SOLVE ? "solve" : "autoplay") + ": ";
    if (!levels_.empty()) s += "level " + std::to_string(levels_.back().index) + " (" + levels_.back().name + ") ";
    return s + "at " + Seconds(runner.engine().time());
}

void Autoplayer::AfterFrame(SimRunner& runner, LazySnapshot& snapshot) {
    const GameSnapshot& game = snapshot.get();
    watch_.Update(game.level, game.gameStatus == GameStatus::PLAY);
    Track(runner, game);
    if (finished_) return;

    if (!startPressed_ && !pressStart_ && game.gameStatus == GameStatus::MENU) {
        runner.engine().scene().ForEachObject([&](GameObject& o) {
            for (Button* b : o.GetComponents<Button>())
                if (!pressStart_ && b->action == "StartGameButton" && b->interactable()) pressStart_ = b->label;
        });
    }

    if (!watch_.ready() || swipe_ || release_) return;
    if (plan_.empty() && !idle_) {
        if (settings_.mode == AutoplaySettings::Mode::AUTOPLAY)
            Decide(runner, game);
        else if (!solved_)
            Solve(runner, game);
        else
            // The solution is played out; the rest is the level's own doing.
            idle_ = true;
    }
    if (!plan_.empty() && !Schedule(runner, game)) {
        runner.Message(Where(runner) + ": the plan no longer fits the yard; looking again");
        plan_.clear();
        idle_ = false;
        carried_.reset();
    }
}

void Autoplayer::Track(SimRunner& runner, const GameSnapshot& game) {
    const double now = runner.engine().time();
    const LevelView& level = game.level;
    // However the content goes (a level that never starts, a menu without a start button), the
    // run ends: counted from its first frame, each level it plays may take its own limit, and
    // the menu and the hand-overs between levels a minute in all.
    const int planned = target_ > 0 ? target_ : std::max(1, settings_.levels);
    const double runLimit = settings_.secondsPerLevel * planned + kMenuSeconds;
    if (!finished_ && now >= runLimit) {
        runner.Message(Where(runner) + ": the run is not done after " + Seconds(runLimit) + " of game time; stopping");
        finished_ = "time limit";
        return;
    }
    if (!level.present) {
        if (now >= kNoLevelsAfter && !finished_) {
            runner.Message(Where(runner) + ": the scene has no level sequence; nothing to play");
            finished_ = "no levels";
        }
        return;
    }
    if (target_ == 0) {
        // The solver plays one level; the autoplayer as many as asked, or each template once.
        target_ = settings_.mode == AutoplaySettings::Mode::SOLVE ? 1
                  : settings_.levels > 0                          ? settings_.levels
                                                                  : std::max(1, level.templateCount);
        winsBefore_ = game.levelsWon;
    }
    if (levels_.empty() || levels_.back().level != level.levelObject) {
        LevelRecord rec;
        rec.index = level.templateIndex;
        rec.name = level.templateName;
        rec.level = level.levelObject;
        levels_.push_back(std::move(rec));
        plan_.clear();
        swipe_.reset();
        idle_ = false;
        carried_.reset();
    }
    LevelRecord& rec = levels_.back();
    if (!rec.started && level.movementEnabled) {
        rec.started = true;
        rec.startTime = now;
        rec.tanks = static_cast<int>(level.tanks.size());
        rec.units = level.spawnCount;
    }
    if (!rec.done && level.done) {
        rec.done = true;
        rec.doneTime = now;
        rec.won = game.gameStatus != GameStatus::FAIL;
        std::ostringstream m;
        m << Where(runner) << ": " << (rec.won ? "won" : "lost") << " after " << Seconds(now - rec.startTime)
          << " with " << rec.swipes.size() << (rec.swipes.size() == 1 ? " swipe" : " swipes");
        runner.Message(m.str());
    }
    // A win counts once the level sequence has moved on, as the run's levelsWon does, so the run
    // stops where --until won:N would.
    wins_ = game.levelsWon - winsBefore_;
    if (game.gameStatus == GameStatus::FAIL) {
        finished_ = "lost";
    } else if (wins_ >= target_) {
        finished_ = "won";
    } else if (rec.started && !rec.done && now - rec.startTime > settings_.secondsPerLevel) {
        runner.Message(Where(runner) + ": the level is not done after " + Seconds(settings_.secondsPerLevel) +
                       "; stopping");
        finished_ = "level time limit";
    }
}

bool Autoplayer::Schedule(SimRunner& runner, const GameSnapshot& game) {
    const SwipeMove want = plan_.front();
    plan_.pop_front();
    const TankView* t = game.level.FindTank(want.tank);
    if (!t || t->state != TankState::PARKED) return false;
    std::optional<SwipeMove> move = MoveFor(*t, want.forward);
    if (!move) return false;
    // The points are taken now, between frames, exactly where the look-ahead copy took them.
    std::optional<SwipePoints> points = PointsFor(runner.engine(), *move);
    if (!points) return false;
    swipe_ = Pending{*move, *points};
    return true;
}

void Autoplayer::InputPhase(SimRunner& runner) {
    if (pressStart_) {
        const std::string label = *pressStart_;
        nlohmann::ordered_json fields;
        fields["event"] = "autoplay";
        fields["press"] = label;
        runner.Act(fields, [&] { return runner.feed().Press(label); });
        pressStart_.reset();
        startPressed_ = true;
    }
    if (release_) {
        const Vector2 at = *release_;
        runner.Silent([&] { runner.feed().Up(at); });
        release_.reset();
    } else if (swipe_) {
        const Pending p = *swipe_;
        swipe_.reset();
        nlohmann::ordered_json fields;
        fields["event"] = "autoplay";
        fields["tank"] = p.move.tankName;
        fields["direction"] = p.move.directionName();
        fields["dx"] = PrintedAmount(p.move.delta.x);
        fields["dy"] = PrintedAmount(p.move.delta.y);
        runner.Act(fields, [&] {
            runner.feed().Down(p.points.press);
            return true;
        });
        release_ = p.points.release;
        if (!levels_.empty())
            levels_.back().swipes.push_back({runner.engine().time(), p.move.tankName, p.move.directionName()});
    }
}

std::optional<LookResult> Autoplayer::DoingNothing(SimRunner& runner, const GameSnapshot& game) {
    std::optional<Carried> carried = std::exchange(carried_, std::nullopt);
    const double now = runner.engine().time();
    // The run has made the last plan's swipes in the frames its copy made them and no input
    // since, so doing nothing from here is that copy's game from here on. A level that ended in
    // it before its horizon ends the same way now: this horizon comes later and the copy's own
    // wait for the yard adds no input. A copy cut short once no tank could reach the road's end
    // tells that this game is not won either. Still open at its horizon, it tells nothing.
    if (!carried || !settings_.reuse || carried->level != game.level.levelObject || carried->levelsWon != game.levelsWon) return std::nullopt;
    const LookResult& copy = carried->result;
    if (!copy.cut && (copy.outcome == Outcome::OPEN || copy.outcomeTime <= now)) return std::nullopt;
    LookResult r;
    r.ran = true;
    r.applied = true;
    r.settledTime = now;
    r.yardKey = YardKey(game.level);
    r.next = CandidateMoves(game.level);
    r.cut = copy.cut;
    r.outcome = copy.outcome;
    r.outcomeTime = copy.outcomeTime;
    r.soldiersAlive = copy.soldiersAlive;
    r.tanksAlive = copy.tanksAlive;
    return r;
}

void Autoplayer::Decide(SimRunner& runner, const GameSnapshot& game) {
    const auto wallStart = std::chrono::steady_clock::now();
    const uint64_t copiesBefore = look_->copies();
    const std::optional<LookResult> nothing = DoingNothing(runner, game);
    std::optional<Choice> win, open;
    std::set<std::string> seen{YardKey(game.level)};
    std::vector<Choice> frontier;

    auto judge = [&](const std::vector<LookJob>& jobs, const std::vector<LookResult>& results) {
        std::vector<Choice> choices;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const LookResult& r = results[i];
            if (!r.ran) runner.Message(Where(runner) + ": " + Describe(jobs[i].swipes) + ": " + r.failure);
            Choice c{jobs[i].swipes, r};
            if (r.ran && r.outcome == Outcome::WON) {
                if (!win || BetterWin(r, c.swipes.size(), win->result, win->swipes.size())) win = c;
            } else if (r.ran && r.applied && r.entered) {
                if (!open || BetterOpen(r, c.swipes.size(), open->result, open->swipes.size())) open = c;
            }
            choices.push_back(std::move(c));
        }
        return choices;
    };
    auto grow = [&](const std::vector<Choice>& choices) {
        frontier.clear();
        for (const Choice& c : choices) {
            if (c.swipes.empty() || !c.result.ran || !c.result.applied || LostBeforeSettling(c.result)) continue;
            if (!seen.insert(c.result.yardKey).second) continue;
            frontier.push_back(c);
        }
    };

    auto run = [&](const std::vector<LookJob>& jobs) { return judge(jobs, look_->Run(jobs)); };

    std::vector<LookJob> jobs{{{}, LookJob::Rollout::ALWAYS}};
    for (const SwipeMove& m : CandidateMoves(game.level)) jobs.push_back({{m}, LookJob::Rollout::IF_ENTERED});
    // Doing nothing is only ever taken for a win, and so is a single swipe onto the road when
    // there are others: then the sequences that send the others after it judge it. A lone one
    // is taken whatever its rollout says.
    for (LookJob& job : jobs) job.winOnly = true;
    int nodes = static_cast<int>(jobs.size()) - 1;
    // Which swipes put a tank onto the road is known once each copy's yard has settled, long
    // before its rollout ends, so the sequences that send the others after each of them start
    // then, beside the rollouts. They are only read when no single swipe wins.
    std::vector<SwipeMove> entries;
    const std::vector<LookJob> batch(jobs.begin() + (nothing ? 1 : 0), jobs.end());
    std::vector<LookResult> results = look_->Run(batch, [&](const std::vector<LookResult>& settled) {
        entries = Entries(batch, settled);
        return ContinueJobs(entries);
    });
    const std::vector<LookResult> continued(results.begin() + static_cast<std::ptrdiff_t>(batch.size()), results.end());
    results.resize(batch.size());
    if (nothing) results.insert(results.begin(), *nothing);
    const std::vector<Choice> first = judge(jobs, results);
    grow(first);
    if (!win && open) {
        // A copy that stopped after it settled does not count as an entry; then the sequences
        // are made again for the entries as they are.
        if (std::vector<SwipeMove> now = Entries(jobs, results); now != entries) {
            entries = std::move(now);
            Continue(entries, look_->Run(ContinueJobs(entries)), win, open);
        } else {
            Continue(entries, continued, win, open);
        }
        if (!win && open && open->result.cut && entries.size() >= 2) {
            // No sequence with the others gave a result (their copies failed): the entries are
            // judged alone, played out in full.
            std::vector<LookJob> alone;
            for (const SwipeMove& e : entries) alone.push_back({{e}, LookJob::Rollout::IF_ENTERED});
            open.reset();
            judge(alone, look_->Run(alone));
        }
    }
    int depth = 1;
    while (!win && !open && depth < settings_.maxSwipes && !frontier.empty() && nodes < settings_.maxNodes) {
        ++depth;
        jobs.clear();
        for (const Choice& node : frontier) {
            for (const SwipeMove& m : node.result.next) {
                if (nodes >= settings_.maxNodes) break;
                std::vector<SwipeMove> swipes = node.swipes;
                swipes.push_back(m);
                jobs.push_back({std::move(swipes), LookJob::Rollout::IF_ENTERED});
                ++nodes;
            }
        }
        grow(run(jobs));
    }

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::ostringstream stats;
    stats << " (" << (look_->copies() - copiesBefore) << " look-ahead copies, " << Seconds(wall) << " of wall time)";
    const Choice* pick = win ? &*win : open ? &*open : nullptr;
    if (!pick) {
        idle_ = true;
        if (!levels_.empty()) levels_.back().gaveUp = true;
        runner.Message(Where(runner) + ": no sequence of up to " + std::to_string(settings_.maxSwipes) +
                       " swipes gets a tank onto the road; waiting for the level to end" + stats.str());
        return;
    }
    if (pick->swipes.empty()) {
        idle_ = true;
        runner.Message(Where(runner) + ": no swipe needed, " + Prediction(pick->result, pick->withOthers) + stats.str());
        return;
    }
    plan_.assign(pick->swipes.begin(), pick->swipes.end());
    // The copies are exact: a plan that wins there wins here, so once it is played there is
    // nothing left to decide in this level.
    if (win) idle_ = true;
    // The copy that made just these swipes and played on without input, for the next decision.
    const Choice* alone = pick->withOthers ? nullptr : pick;
    for (const Choice& c : first)
        if (!alone && c.swipes == pick->swipes) alone = &c;
    if (!win && alone && alone->result.ran && alone->result.applied && alone->result.entered)
        carried_ = Carried{game.level.levelObject, game.levelsWon, alone->result};
    runner.Message(Where(runner) + ": " + Describe(pick->swipes) + ": " + Prediction(pick->result, pick->withOthers) + stats.str());
}

std::vector<SwipeMove> Autoplayer::Entries(const std::vector<LookJob>& jobs, const std::vector<LookResult>& results) {
    std::vector<SwipeMove> entries;
    for (size_t i = 0; i < jobs.size() && i < results.size(); ++i) {
        const LookResult& r = results[i];
        if (jobs[i].swipes.size() == 1 && r.ran && r.applied && r.entered) entries.push_back(jobs[i].swipes[0]);
    }
    return entries;
}

std::vector<LookJob> Autoplayer::ContinueJobs(const std::vector<SwipeMove>& entries) {
    std::vector<LookJob> jobs;
    if (entries.size() < 2) return jobs;
    for (const SwipeMove& e : entries) {
        LookJob job({e}, LookJob::Rollout::ALWAYS);
        for (const SwipeMove& other : entries)
            if (!(other == e)) job.then.push_back(other);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void Autoplayer::Continue(const std::vector<SwipeMove>& entries, const std::vector<LookResult>& results,
                          std::optional<Choice>& win, std::optional<Choice>& open) {
    const std::vector<LookJob> jobs = ContinueJobs(entries);
    if (jobs.empty()) return;
    std::optional<Choice> bestOpen;
    for (size_t i = 0; i < jobs.size() && i < results.size(); ++i) {
        const LookResult& r = results[i];
        if (!r.ran || !r.applied) continue;
        if (r.outcome == Outcome::WON && r.exact) {
            // The copy's whole sequence, exactly as it made it.
            Choice c{jobs[i].swipes, r, true};
            c.swipes.insert(c.swipes.end(), r.made.begin(), r.made.end());
            if (!win || BetterWin(r, c.swipes.size(), win->result, win->swipes.size())) win = c;
        } else if (!bestOpen || BetterOpen(r, 1, bestOpen->result, 1)) {
            // Only the first swipe is taken; the next decision looks again from there.
            bestOpen = Choice{jobs[i].swipes, r, true};
        }
    }
    if (!win && bestOpen) open = bestOpen;
}

void Autoplayer::Solve(SimRunner& runner, const GameSnapshot& game) {
    solved_ = true;
    const auto wallStart = std::chrono::steady_clock::now();
    const double levelStart = levels_.empty() ? runner.engine().time() : levels_.back().startTime;
    std::optional<Choice> best;
    std::set<std::string> seen{YardKey(game.level)};
    int nodes = 0;
    int depth = 0;
    bool limited = false;

    // A length can take minutes: its sequences run in chunks, with a line every few seconds, and
    // a chunk's results are taken in the same order as the whole list's would be.
    auto lastLine = std::chrono::steady_clock::now();
    auto run = [&](const std::vector<LookJob>& jobs) {
        std::vector<LookResult> results;
        const size_t chunk = static_cast<size_t>(std::max(1, settings_.look.jobs)) * 8;
        for (size_t from = 0; from < jobs.size(); from += chunk) {
            std::vector<LookJob> part(jobs.begin() + static_cast<long>(from),
                                      jobs.begin() + static_cast<long>(std::min(jobs.size(), from + chunk)));
            std::vector<LookResult> done = look_->Run(part);
            results.insert(results.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
            const auto now = std::chrono::steady_clock::now();
            if (results.size() < jobs.size() && now - lastLine >= std::chrono::seconds(kProgressSeconds)) {
                lastLine = now;
                const double wall = std::chrono::duration<double>(now - wallStart).count();
                std::ostringstream m;
                m << Where(runner) << ": " << depth << (depth == 1 ? " swipe: " : " swipes: ") << results.size()
                  << " of " << jobs.size() << " sequences tried, " << Seconds(wall) << " of wall time";
                runner.Message(m.str());
            }
        }
        std::vector<Choice> choices;
        for (size_t i = 0; i < jobs.size(); ++i) {
            Choice c{jobs[i].swipes, results[i]};
            if (c.result.ran && c.result.outcome == Outcome::WON &&
                (!best || BetterWin(c.result, c.swipes.size(), best->result, best->swipes.size())))
                best = c;
            choices.push_back(std::move(c));
        }
        return choices;
    };

    // Only a win counts here, so every rollout may stop once none is possible.
    auto winOnly = [](std::vector<LookJob> jobs) {
        for (LookJob& job : jobs) job.winOnly = true;
        return jobs;
    };
    std::vector<Choice> frontier = run(winOnly({{{}, LookJob::Rollout::ALWAYS}}));
    frontier.front().result.next = CandidateMoves(game.level);
    while (!best && depth < settings_.maxSwipes && !frontier.empty()) {
        ++depth;
        std::vector<LookJob> jobs;
        for (const Choice& node : frontier) {
            for (const SwipeMove& m : node.result.next) {
                if (nodes >= settings_.maxNodes) {
                    limited = true;
                    break;
                }
                std::vector<SwipeMove> swipes = node.swipes;
                swipes.push_back(m);
                jobs.push_back({std::move(swipes), LookJob::Rollout::IF_ENTERED});
                ++nodes;
            }
        }
        std::vector<Choice> choices = run(winOnly(jobs));
        frontier.clear();
        for (const Choice& c : choices)
            if (c.result.ran && c.result.applied && !LostBeforeSettling(c.result) && seen.insert(c.result.yardKey).second)
                frontier.push_back(c);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::ostringstream m;
        m << Where(runner) << ": " << depth << (depth == 1 ? " swipe: " : " swipes: ") << jobs.size()
          << " sequences (" << nodes << " in all), " << frontier.size() << " new yard states, "
          << (best ? "a win" : "no win") << ", " << Seconds(wall) << " of wall time";
        runner.Message(m.str());
        if (limited) break;
    }

    nlohmann::ordered_json s;
    s["level"] = game.level.templateIndex;
    s["name"] = game.level.templateName;
    s["found"] = best.has_value();
    s["sequences"] = nodes;
    s["maxSwipes"] = settings_.maxSwipes;
    s["maxNodes"] = settings_.maxNodes;
    if (best) {
        nlohmann::ordered_json swipes = nlohmann::ordered_json::array();
        for (const SwipeMove& mv : best->swipes) swipes.push_back({{"tank", mv.tankName}, {"direction", mv.directionName()}});
        s["swipes"] = std::move(swipes);
        s["winTime"] = PrintedTime(best->result.outcomeTime - levelStart);
        runner.Message(Where(runner) + ": shortest win: " + Describe(best->swipes) + ", won " +
                       Seconds(best->result.outcomeTime - levelStart) + " after the level started");
        plan_.assign(best->swipes.begin(), best->swipes.end());
        if (plan_.empty()) idle_ = true;
    } else {
        s["reason"] = limited ? "the search reached --max-nodes" : "no win within --max-swipes";
        runner.Message(Where(runner) + ": no winning sequence of up to " + std::to_string(settings_.maxSwipes) +
                       " swipes" + (limited ? " within " + std::to_string(settings_.maxNodes) + " sequences" : ""));
        finished_ = "unsolved";
    }
    solveSummary_ = std::move(s);
}

void Autoplayer::AddToSummary(nlohmann::ordered_json& summary) const {
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    size_t swipes = 0;
    double lastWin = 0;
    for (const LevelRecord& rec : levels_) {
        if (!rec.started) continue;
        nlohmann::ordered_json l;
        l["level"] = rec.index;
        l["name"] = rec.name;
        l["tanks"] = rec.tanks;
        l["units"] = rec.units;
        l["won"] = rec.won;
        if (rec.done) l["time"] = PrintedTime(rec.doneTime - rec.startTime);
        if (rec.gaveUp) l["gaveUp"] = true;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const SwipeRecord& s : rec.swipes)
            list.push_back({{"t", PrintedTime(s.t)}, {"tank", s.tank}, {"direction", s.direction}});
        l["swipes"] = std::move(list);
        swipes += rec.swipes.size();
        if (rec.won) lastWin = rec.doneTime;
        levels.push_back(std::move(l));
    }
    nlohmann::ordered_json a;
    a["outcome"] = finished_.value_or("unfinished");
    a["levelsWon"] = wins_;
    a["swipes"] = swipes;
    a["time"] = PrintedTime(lastWin);
    a["levels"] = std::move(levels);
    a["lookAheadCopies"] = look_ ? look_->copies() : 0;
    a["lookAheadFrames"] = look_ ? look_->framesSimulated() : 0;
    if (settings_.mode == AutoplaySettings::Mode::SOLVE) {
        nlohmann::ordered_json s = solved_ ? solveSummary_ : nlohmann::ordered_json::object();
        if (!solved_) s["found"] = false, s["reason"] = "the level never became ready for a swipe";
        s["played"] = std::move(a);
        summary["solve"] = std::move(s);
    } else {
        summary["autoplay"] = std::move(a);
    }
}

}  // namespace yf::app

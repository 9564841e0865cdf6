/*
 * Plays the game unattended while collecting per-frame figures, then summarises them. BeforeEvents
 * is a small state machine that takes at most one action per call: quit, Start, Restart, finish a
 * swipe or begin one. `started_` decides whether figures are kept, and `release_` carries the
 * second half of a swipe over to a later call. Report reduces the samples to medians, 99th
 * percentiles and maxima, writing JSON to one stream and a readable line to the other.
 */
#include "play/BenchDriver.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/window/GameWindow.h"
#include "play/WindowPlayer.h"
#include "sim/SimOutput.h"

namespace yf::app {

namespace {

struct Spread {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// `value` picks one figure out of each frame. An empty run gives zeros, which also keeps the index
// arithmetic below from wrapping at size 0.
template <typename F>
Spread SpreadOf(const std::vector<FrameStats>& samples, F value) {
    std::vector<double> v;
    for (const FrameStats& s : samples) v.push_back(static_cast<double>(value(s)));
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    // Takes the sample at index q times n, rounded down, without interpolating. With 200 samples
    // the median is v[100] and the 99th percentile v[198]; with 50 samples the latter is v[49],
    // the same as the maximum.
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
    return {at(0.5), at(0.99), v.back()};
}

}  // namespace

BenchDriver::BenchDriver(Engine& engine, GameWindow& gameWindow, WindowPlayer& player, int frames)
    : engine_(engine), gameWindow_(gameWindow), player_(player), frames_(frames) {}

void BenchDriver::BeforeEvents() {
    // The first frames build the scene and warm the driver up; they are not kept.
    if (engine_.frameCount() > 0 && started_) samples_.push_back(gameWindow_.stats());
    // Checked before any action, so no new input is sent once enough frames have been kept.
    if (static_cast<int>(samples_.size()) >= frames_) {
        gameWindow_.RequestQuit();
        return;
    }
    const GameSnapshot& game = player_.game();
    if (game.panel == "menuPanel" && !started_) {
        player_.PressButton("Start");
        started_ = true;
        return;
    }
    // Clearing `started_` suspends sampling until Start has been pressed on the menu again, which
    // keeps the frames of the restart out of the figures.
    if (game.panel == "failPanel") {
        player_.PressButton("Restart");
        started_ = false;
        return;
    }
    // The press and the release go out in separate calls, so the game gets to see the pointer held
    // down in between.
    if (release_) {
        player_.PointerUp(*release_);
        release_.reset();
        return;
    }
    watch_.Update(game.level, game.statusName() == "PLAY");
    if (!watch_.ready()) return;
    std::vector<SwipeMove> moves = CandidateMoves(game.level);
    if (moves.empty()) return;
    // The counter keeps growing and is wrapped by the current number of moves: 7 with 3 moves
    // picks index 1. It advances even if no screen points are found for the move, so the next
    // attempt tries another one instead of getting stuck.
    const SwipeMove& move = moves[nextMove_++ % moves.size()];
    if (std::optional<SwipePoints> p = PointsFor(engine_, move)) {
        player_.PointerDown(p->press);
        release_ = p->release;
    }
}

void BenchDriver::Report(std::ostream& out, std::ostream& err) const {
    Spread logic = SpreadOf(samples_, [](const FrameStats& s) { return s.logicMs; });
    Spread render = SpreadOf(samples_, [](const FrameStats& s) { return s.renderMs; });
    Spread total = SpreadOf(samples_, [](const FrameStats& s) { return s.totalMs; });
    Spread mesh = SpreadOf(samples_, [](const FrameStats& s) { return s.meshDrawCalls; });
    Spread calls = SpreadOf(samples_, [](const FrameStats& s) { return s.drawCalls; });
    Spread instances = SpreadOf(samples_, [](const FrameStats& s) { return s.instances; });
    Spread objects = SpreadOf(samples_, [](const FrameStats& s) { return s.objects; });
    auto ms = [](const Spread& s) {
        return nlohmann::ordered_json{{"median", PrintedTime(s.median)}, {"p99", PrintedTime(s.p99)}, {"max", PrintedTime(s.max)}};
    };
    nlohmann::ordered_json j;
    j["frames"] = samples_.size();
    // The step count is taken from the first sample to stand for them all; the test avoids calling
    // front() on an empty vector.
    j["logicStepsPerFrame"] = samples_.empty() ? 0 : samples_.front().steps;
    j["logicMs"] = ms(logic);
    j["renderMs"] = ms(render);
    j["totalMs"] = ms(total);
    j["meshDrawCalls"] = {{"median", mesh.median}, {"max", mesh.max}};
    j["drawCalls"] = {{"median", calls.median}, {"max", calls.max}};
    j["instances"] = {{"median", instances.median}, {"max", instances.max}};
    j["objects"] = {{"median", objects.median}, {"max", objects.max}};
    out << JsonLine(j) << '\n';
    char line[256];
    std::snprintf(line, sizeof line,
                  "frames %zu: total median %.2f ms, p99 %.2f ms; logic %.2f / %.2f; render %.2f / %.2f; "
                  "mesh draw calls max %.0f\n",
                  samples_.size(), total.median, total.p99, logic.median, logic.p99, render.median, render.p99,
                  mesh.max);
    err << line;
}

}  // namespace yf::app

// The engine's frame and the simulator's frame on the shipped levels and on generated battles.
// Every case plays the same frames each time: the state is seeded and the iteration count fixed,
// so `allocs` (heap allocations per frame, counted by the program's own operator new) repeats
// exactly and the times of two builds compare like for like.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BattleContent.h"
#include "game/GameTypes.h"
#include "platform/engine/EngineTypes.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/EmbeddedContent.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "road/RoadController.h"
#include "sim/Script.h"
#include "sim/SimRunner.h"

namespace yf::bench {

namespace {

constexpr float kFrame = 1.0f / 240.0f;
// The game starts at 0.1 s; the frames timed begin this much game time later, once the level's
// tanks and the first units are under way.
constexpr double kLevelWarmUp = 2.0;
constexpr double kBattleWarmUp = 3.0;
constexpr int kTimedFrames = 240;
constexpr int kBattleUnits = 50;

// One headless run of the game under the simulator, pressing Start and leaving the level alone.
class BenchRun {
public:
    BenchRun(const FileSource& files, int startLevel) {
        ComponentRegistry registry;
        RegisterEngineTypes(registry);
        RegisterGameTypes(registry);
        std::vector<ContentError> errors;
        library_ = ContentLibrary::Load(files, registry, errors);
        if (!library_ || !errors.empty()) {
            for (const ContentError& e : errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
            std::abort();
        }
        engine_ = std::make_unique<Engine>();
        library_->InstallInto(*engine_);
        app::SimConfig config;
        config.frameDuration = kFrame;
        config.seconds = 1e9;
        config.startLevel = startLevel;
        runner_ = std::make_unique<app::SimRunner>(*engine_, app::ParseScript("0.1 press Start\n").script, config,
                                                   messages_);
        runner_->Begin();
    }
    ~BenchRun() { runner_->Finish(); }

    void PlayUntil(double seconds) {
        while (engine_->time() < seconds) runner_->StepFrame();
    }
    Engine& engine() { return *engine_; }
    app::SimRunner& runner() { return *runner_; }

private:
    std::optional<ContentLibrary> library_;
    std::unique_ptr<Engine> engine_;
    std::ostringstream messages_;
    std::unique_ptr<app::SimRunner> runner_;
};

enum class What { ENGINE_STEP, SIM_FRAME };

void Time(benchmark::State& state, BenchRun& run, double warmUp, What what) {
    run.PlayUntil(warmUp);
    const uint64_t allocsBefore = test::AllocationCount();
    // Steady frames make, move and remove no object and add no component, after a frame that did
    // not either (what a frame makes starts in the next).
    uint64_t steadyFrames = 0, steadyAllocs = 0;
    uint64_t version = run.engine().scene().orderVersion();
    for (auto _ : state) {
        const uint64_t previous = version;
        version = run.engine().scene().orderVersion();
        const uint64_t allocs = test::AllocationCount();
        if (what == What::ENGINE_STEP)
            run.engine().Step();
        else
            run.runner().StepFrame();
        if (run.engine().scene().orderVersion() == version && version == previous) {
            ++steadyFrames;
            steadyAllocs += test::AllocationCount() - allocs;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(test::AllocationCount() - allocsBefore) / frames;
    state.counters["steadyAllocs"] = steadyFrames ? static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames) : 0;
    state.counters["objects"] = static_cast<double>(run.engine().scene().objectCount());
    // What the road held at the end, to show the battle is on.
    if (const RoadController* road = run.engine().scene().FindObjectOfType<RoadController>()) {
        state.counters["roadTanks"] = static_cast<double>(road->roadTanks().size());
        state.counters["roadUnits"] = static_cast<double>(road->roadSoldierUnits().size());
    }
}

void BM_Level(benchmark::State& state, What what) {
    BenchRun run(EmbeddedContent(), static_cast<int>(state.range(0)));
    Time(state, run, kLevelWarmUp, what);
}

void BM_Battle(benchmark::State& state, What what) {
    BattleContent files(static_cast<int>(state.range(0)), kBattleUnits);
    BenchRun run(files, 0);
    Time(state, run, kBattleWarmUp, what);
}

void LevelArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("level")->DenseRange(0, 7)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);
}

void BattleArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("tanks")->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Level, EngineStep, What::ENGINE_STEP)->Apply(LevelArgs);
BENCHMARK_CAPTURE(BM_Level, SimFrame, What::SIM_FRAME)->Apply(LevelArgs);
BENCHMARK_CAPTURE(BM_Battle, EngineStep, What::ENGINE_STEP)->Apply(BattleArgs);
BENCHMARK_CAPTURE(BM_Battle, SimFrame, What::SIM_FRAME)->Apply(BattleArgs);

// `sim_bench --write-battle TANKS DIR` writes the battle's content to DIR instead, for
// `yardfront sim --content DIR` to play and trace.
int WriteBattle(int tanks, const std::filesystem::path& dir) {
    BattleContent files(tanks, kBattleUnits);
    for (const std::string& path : files.List()) {
        std::filesystem::create_directories((dir / path).parent_path());
        std::ofstream(dir / path, std::ios::binary) << files.Read(path).value_or("");
    }
    return 0;
}

}  // namespace yf::bench

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write-battle") return yf::bench::WriteBattle(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

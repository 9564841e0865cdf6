#!/usr/bin/python3
"""Log-log plot of the engine step time against the number of tanks, from sim_bench's JSON output.

    bench/sim/plot_step_time.py OUT.png LABEL=bench.json [LABEL=bench.json ...]

Each file is one run of `sim_bench --benchmark_out=FILE --benchmark_out_format=json` (with
repetitions, the median is taken). The dashed line is one 240 fps frame (4.17 ms); the dotted one
is linear growth through the first point of each run.
"""
import json
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

CASE = re.compile(r"BM_Battle/EngineStep/tanks:(\d+)")


def step_times(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    medians = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
    chosen = medians.values() if medians else [r for r in runs if r.get("run_type") == "iteration"]
    points = {}
    for r in chosen:
        m = CASE.match(r["run_name"])
        if not m:
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[r["time_unit"]]
        points[int(m.group(1))] = r["real_time"] * scale
    return sorted(points.items())


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    fig, ax = plt.subplots(figsize=(7, 4.5), dpi=110)
    for run, arg in enumerate(sys.argv[2:]):
        label, path = arg.split("=", 1)
        pts = step_times(path)
        if not pts:
            sys.exit(f"{path}: no BM_Battle/EngineStep results")
        xs, ys = zip(*pts)
        line, = ax.plot(xs, ys, "o-", label=label)
        ax.plot(xs, [ys[0] * x / xs[0] for x in xs], ":", color=line.get_color(), alpha=0.6)
        for x, y in pts:
            # Alternate runs label above and below their points, so equal points stay readable.
            ax.annotate(f"{y:.3g} ms", (x, y), textcoords="offset points", xytext=(4, 6 if run % 2 == 0 else -13),
                        fontsize=8, color=line.get_color())
    ax.axhline(1000 / 240, linestyle="--", color="grey", label="one 240 fps frame (4.17 ms)")
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("tanks on the road (with 50 soldier units)")
    ax.set_ylabel("engine step, ms (median)")
    ax.set_title("Engine step against tank count (dotted: linear growth)")
    ax.grid(True, which="both", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(out)


if __name__ == "__main__":
    main()

#!/bin/bash
# Replay speed of the shipped levels: the autoplayer wins each level once at the given frame
# duration (recorded), then the recording is replayed REPLAYS times (default 10; a replay is tens of
# milliseconds, so a few runs are at the mercy of the machine) and the fastest replay's game time
# over wall time is printed, with the autoplay's wall time per decision.
#   [REPLAYS=N] bench/sim/replay_speed.sh BUILD/yardfront OUTDIR [FRAMES_PER_SECOND...]
set -euo pipefail
bin=$1
out=$2
shift 2
rates=("${@:-60 240}")
mkdir -p "$out"
main_scene="$(dirname "$0")/../../content/scenes/Main.json"
levels=$(python3 -c "import json,sys
scene = json.load(open(sys.argv[1]))
def find(o):
    for c in o.get('components', []):
        if c.get('type') == 'LevelController': return len(c['levels'])
    for ch in o.get('children', []):
        r = find(ch)
        if r: return r
print(next(r for r in map(find, scene['objects']) if r))" "$main_scene")
printf '| level | fps | game s | replay wall s | x real time | decisions | autoplay s per decision |\n'
printf '| ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n'
for fps in ${rates[@]}; do
    dt=$(python3 -c "print(1/$fps)")
    for ((n = 0; n < levels; n++)); do
        rec="$out/rec_${n}_${fps}.json"
        start=$(date +%s.%N)
        "$bin" sim --autoplay --level "$n" --levels 1 --dt "$dt" --jobs 8 --quiet --record "$rec" > "$out/auto_${n}_${fps}.json"
        auto=$(python3 -c "print($(date +%s.%N) - $start)")
        best=1e9
        for ((i = 0; i < ${REPLAYS:-10}; i++)); do
            start=$(date +%s.%N)
            "$bin" sim --replay "$rec" --quiet > "$out/replay_${n}_${fps}.json"
            best=$(python3 -c "print(min($best, $(date +%s.%N) - $start))")
        done
        python3 - "$out/auto_${n}_${fps}.json" "$n" "$fps" "$best" "$auto" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
n, fps, best, auto = sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5])
decisions = max(1, s["autoplay"]["swipes"])
print(f"| {int(n) + 1} | {fps} | {s['time']:.1f} | {best:.3f} | {s['time'] / best:.0f} | {decisions} | {auto / decisions:.2f} |")
PY
    done
done

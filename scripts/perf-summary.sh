#!/usr/bin/env bash
# Builds Release into build/release, runs the benchmarks and the tap-to-sound
# probe, and prints one Markdown table (what, figure, aim). The local score
# and battle servers for the cold start's login run on loopback for the
# length of the run and are stopped by their own PIDs; the push-to-screen
# benchmark starts and stops its own battle server.
#
#   scripts/perf-summary.sh [--jobs N] [--no-build]
#
# Slow (a few minutes) and machine-dependent: not part of the test command.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
jobs=6
do_build=1
while [[ $# -gt 0 ]]; do
    case "$1" in
        --jobs) jobs="$2"; shift 2 ;;
        --no-build) do_build=0; shift ;;
        *) echo "perf-summary: unknown argument $1" >&2; exit 2 ;;
    esac
done

benches=(bench_game_frame bench_launch bench_game_data bench_battle_push_to_screen bench_song_page
         bench_result_scene)
if [[ $do_build -eq 1 ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARPENWELL_WERROR=ON >/dev/null
    cmake --build "$build" --parallel "$jobs" --target "${benches[@]}" taplatency scoreserver >&2
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
out="$(mktemp -d "${TMPDIR:-/tmp}/arpenwell-perf.XXXXXX")"
score_pid=""
battle_dir="$out/battleserver"
battle_started=0
stop_servers() {
    if [[ -n "$score_pid" ]]; then
        kill "$score_pid" 2>/dev/null || true
        wait "$score_pid" 2>/dev/null || true
    fi
    if [[ $battle_started -eq 1 ]]; then
        node "$root/tools/battleserver/run" --stop --state-dir "$battle_dir" >/dev/null 2>&1 || true
    fi
    rm -rf "$out"
}
trap stop_servers EXIT

# The battle server the score server names in its login replies, on a free
# port below the ephemeral range (so no outgoing connection takes it).
free_port() {
    python3 -c '
import random, socket
for _ in range(50):
    port = random.randint(20000, 31999)
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
    print(port)
    break'
}
battle_port=""
for _ in 1 2 3 4; do
    port="$(free_port)"
    battle_line="$(node "$root/tools/battleserver/run" --port "$port" --state-dir "$battle_dir" --owner-pid $$ 2>&1 |
        tail -n 1 || true)"
    battle_started=1
    if [[ "$battle_line" == *"ready on 127.0.0.1:$port"* ]]; then
        battle_port="$port"
        break
    fi
done
if [[ -z "$battle_port" ]]; then
    echo "perf-summary: the battle server did not start: $battle_line" >&2
    exit 1
fi

"$build/tools/scoreserver/scoreserver" --port 0 --db "$out/scores.sqlite" --battle "127.0.0.1:$battle_port" \
    >"$out/scoreserver.log" 2>&1 &
score_pid=$!
score_port=""
for _ in $(seq 100); do
    score_port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out/scoreserver.log")"
    [[ -n "$score_port" ]] && break
    sleep 0.05
done
if [[ -z "$score_port" ]]; then
    echo "perf-summary: the score server did not start" >&2
    cat "$out/scoreserver.log" >&2
    exit 1
fi

run_bench() { # name [filter]
    local name="$1" filter="${2:-.}"
    echo "running $name" >&2
    if ! "$build/bench/$name" --benchmark_filter="$filter" --benchmark_format=json \
        --benchmark_out="$out/$name.json" --benchmark_out_format=json >/dev/null 2>"$out/$name.log"; then
        echo "perf-summary: $name failed; the last lines it wrote:" >&2
        tail -n 20 "$out/$name.log" >&2
    fi
}
run_bench bench_game_frame
ARPENWELL_BENCH_SCORE_SERVER="http://127.0.0.1:$score_port/" run_bench bench_launch
run_bench bench_game_data BM_ParseAndCutEverySong
run_bench bench_battle_push_to_screen PushToHudSlotAt60Fps
run_bench bench_song_page
run_bench bench_result_scene
echo "running taplatency --song 0" >&2
"$build/tools/taplatency/taplatency" --song 0 >"$out/taplatency.txt" 2>"$out/taplatency.log" ||
    tail -n 20 "$out/taplatency.log" >&2

python3 "$root/scripts/perf_table.py" "$out"

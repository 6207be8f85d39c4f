#!/usr/bin/env bash
# Runs the libFuzzer targets side by side for a bounded time, after building
# them in build-asan/ (AddressSanitizer and UndefinedBehaviorSanitizer, see
# scripts/sanitize.sh):
#   state  any bytes read as a saved state, then saved again
#   audio  host events: rates, layouts, parameters, tempos and blocks
#
#   scripts/fuzz.sh                 both targets, 60 s each (as CI runs them)
#   scripts/fuzz.sh 3600 audio      one target for an hour
#   KESMO_FUZZ_FORKS=8 scripts/fuzz.sh 3600
#                                   longer runs: that many libFuzzer workers
#                                   per target, going on past a crash
#
# Each target keeps its growing corpus in build-asan/fuzz/<target>/corpus (the
# state target starts from tests/fuzz/corpus/state) and writes any failing
# input there as crash-*, leak-* or timeout-*. Replay one with
#   build-asan/tests/fuzz/kesmo_<target>_fuzzer <file>
# (KESMO_FUZZ_TRACE=1 makes the audio target print the events it drives).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(state audio)
forks=${KESMO_FUZZ_FORKS:-0}

scripts/sanitize.sh --build asan

export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"

pids=()
for target in "${targets[@]}"; do
    work="build-asan/fuzz/$target"
    mkdir -p "$work/corpus"
    seeds=()
    [ -d "tests/fuzz/corpus/$target" ] && seeds=("tests/fuzz/corpus/$target")
    options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/")
    [ "$forks" -gt 0 ] && options+=(-fork="$forks" -ignore_crashes=1)

    touch "$work/.started"
    echo "fuzz: $target for $seconds s"
    "build-asan/tests/fuzz/kesmo_${target}_fuzzer" "${options[@]}" "$work/corpus" "${seeds[@]}" > "$work/run.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    # Workers that go on past a crash (KESMO_FUZZ_FORKS) still leave its input;
    # the fork mode also leaves an empty one when it stops its workers at the
    # end, so only inputs that fail again when replayed count.
    found=""
    for input in $(find "build-asan/fuzz/$target" -maxdepth 1 -newer "build-asan/fuzz/$target/.started" \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort); do
        "build-asan/tests/fuzz/kesmo_${target}_fuzzer" -timeout=30 "$input" > /dev/null 2>&1 || found+="$input"$'\n'
    done
    if [ "$status" -eq 0 ] && [ -z "$found" ]; then
        runs=$(grep -oE '^#[0-9]+' "build-asan/fuzz/$target/run.log" | tail -n 1 | tr -d '#')
        echo "fuzz: $target: ${runs:-no} inputs, no failure"
    else
        failed=1
        echo "fuzz: $target FAILED; the end of build-asan/fuzz/$target/run.log:"
        tail -n 60 "build-asan/fuzz/$target/run.log"
        [ -n "$found" ] && printf 'fuzz: %s: failing inputs:\n%s' "$target" "$found"
    fi
done
exit "$failed"

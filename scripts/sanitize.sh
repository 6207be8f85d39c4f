#!/usr/bin/env bash
# Builds the dsp, processor and threading tests with sanitizers, each set in
# its own build tree beside build/, and runs them:
#   asan  AddressSanitizer (with its leak check) and UndefinedBehaviorSanitizer,
#         in build-asan/; the fuzz targets are built in the same tree
#         (scripts/fuzz.sh), which saves a third compile of JUCE
#   tsan  ThreadSanitizer, in build-tsan/
#
#   scripts/sanitize.sh              both
#   scripts/sanitize.sh asan         one of them
#   scripts/sanitize.sh --build asan configure and build only
#
# The plug-in formats and the host tests are left out: the sanitizers cover the
# processor in-process. KESMO_JOBS sets the build's parallel jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

run_tests=1
trees=()
for arg in "$@"; do
    case "$arg" in
        --build) run_tests=0 ;;
        asan | tsan) trees+=("$arg") ;;
        *) echo "sanitize: unknown argument '$arg'" >&2; exit 2 ;;
    esac
done
[ ${#trees[@]} -eq 0 ] && trees=(asan tsan)

cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)
jobs=${KESMO_JOBS:-$(nproc)}

export CCACHE_BASEDIR="$root"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

test_targets=(kesmo_dsp_tests kesmo_processor_tests kesmo_threading_tests)
test_binaries=(tests/dsp/kesmo_dsp_tests tests/processor/kesmo_processor_tests tests/threading/kesmo_threading_tests)

# The editor test opens a window: give it a virtual display where one can be had.
runner=()
command -v xvfb-run > /dev/null && runner=(xvfb-run -a -s "-screen 0 1280x1024x24")

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

for tree in "${trees[@]}"; do
    dir="build-$tree"
    options=(-DKESMO_BUILD_PLUGINS=OFF -DKESMO_BUILD_BENCHMARKS=OFF)
    targets=("${test_targets[@]}")
    case "$tree" in
        asan)
            options+=(-DKESMO_SANITIZERS=address,undefined -DKESMO_BUILD_FUZZERS=ON)
            targets+=(kesmo_state_fuzzer kesmo_audio_fuzzer) ;;
        tsan)
            options+=(-DKESMO_SANITIZERS=thread) ;;
    esac

    echo "sanitize: $tree: configuring and building in $dir"
    mkdir -p "$dir"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" "${options[@]}" > "$dir/configure.log" \
        || { cat "$dir/configure.log"; exit 1; }
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

    [ "$run_tests" -eq 1 ] || continue
    for binary in "${test_binaries[@]}"; do
        echo "sanitize: $tree: running $binary"
        "${runner[@]}" "$dir/$binary" --gtest_brief=1
    done
done

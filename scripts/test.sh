#!/usr/bin/env bash
# The project's test command: installs the dependencies, then builds and runs every test.
#   0. format check: every C++ file matches .clang-format (scripts/check-format.sh);
#   1. AddressSanitizer + UndefinedBehaviorSanitizer build, every test (CTest);
#   2. ThreadSanitizer build, the tests of threaded code (label "tsan");
#   3. clang build with the thread-safety analysis as errors, the code with annotated locks;
#   4. clang libFuzzer build, every fuzz target briefly over its seeds (label "fuzz").
# Exits non-zero on the first failing stage.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DDZ_BUILD_DIR:-$root/build}
jobs=${DDZ_JOBS:-$(nproc)}

bash "$root/scripts/install-deps.sh"

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$root
# The test executables share a precompiled header; ccache caches their compiles only when
# told to accept one.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1}
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"
# No sound device on test machines: OpenAL Soft's null backend.
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

# Each build is a preset of CMakePresets.json, made in $build/<preset>; the build and test
# commands below match the preset's build and test presets.
configure() {
  local preset=$1; shift
  cmake -S "$root" --preset "$preset" -B "$build/$preset" "$@" >/dev/null
}

# Each stage prints its name, and its time when the next one starts; the run ends with the
# time of every stage and the total, for CI logs.
timings=()
stage_name=""
stage_start=0
run_start=$SECONDS
end_stage() {
  if [ -n "$stage_name" ]; then
    local took=$((SECONDS - stage_start))
    timings+=("$(printf '%4dm%02ds  %s' $((took / 60)) $((took % 60)) "$stage_name")")
    printf '== %s: %dm%02ds\n' "$stage_name" $((took / 60)) $((took % 60))
  fi
  stage_name=""
}
stage() {
  end_stage
  stage_name=$*
  stage_start=$SECONDS
  printf '\n== %s\n' "$stage_name"
}
summary() {
  end_stage
  local took=$((SECONDS - run_start))
  printf '\n== Stage times\n'
  printf '%s\n' "${timings[@]}"
  printf '%4dm%02ds  total\n' $((took / 60)) $((took % 60))
}

stage "Format: clang-format over every tracked source"
bash "$root/scripts/check-format.sh"

stage "ASan + UBSan build: every test"
configure asan
cmake --build "$build/asan" --target ddz_tests -j "$jobs"
ctest --test-dir "$build/asan" --output-on-failure -j "$jobs" -LE fuzz

stage "ThreadSanitizer build: threaded code"
configure tsan
cmake --build "$build/tsan" --target ddz_tests -j "$jobs"
ctest --test-dir "$build/tsan" --output-on-failure -j "$jobs" -L tsan

stage "clang thread-safety analysis: the code with annotated locks"
# GUARDED_BY/REQUIRES (engine/core/ThreadSafety.h) are checked by clang alone. The annotated
# code is in these libraries, and the threaded tests (label tsan) are the ones that use it.
configure threadsafety
mapfile -t threaded < <(ctest --test-dir "$build/threadsafety" -N -L tsan | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build "$build/threadsafety" --target engine game_net test_support "${threaded[@]}" -j "$jobs"

stage "libFuzzer build: every fuzz target, briefly"
configure fuzz
cmake --build "$build/fuzz" --target ddz_fuzzers -j "$jobs"
if [ -n "$(ctest --test-dir "$build/fuzz" -N -L fuzz | grep -E '^ +Test +#')" ]; then
  ctest --test-dir "$build/fuzz" --output-on-failure -j "$jobs" -L fuzz
else
  echo "no fuzz targets yet"
fi
summary

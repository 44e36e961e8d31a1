#!/usr/bin/env bash
# The project's test command: installs the dependencies, then builds and runs every test.
#   0. format check: every C++ file matches .clang-format (scripts/check-format.sh);
#   1. the gcc check: GCC's front end over the sources of every test, benchmark, fuzz target
#      and demo (-fsyntax-only, warnings as errors, nothing linked; several sources to a unit,
#      each failing one judged alone, cmake/check_batch.py): only clang compiles them
#      otherwise, and GCC warns about things clang lets pass (GCC's -Wshadow is stricter), so
#      such a warning fails here, first, and not in a developer's build. The libraries, the
#      programs and the art and scene-file tools are compiled by GCC in stages 3 and 4;
#   2. the asan build (clang): AddressSanitizer + UndefinedBehaviorSanitizer, clang's
#      thread-safety analysis of the lock annotations as errors, and the libFuzzer targets
#      over the same libraries; then every test and each benchmark briefly (CTest), the local
#      servers' tests again over a slow, ragged loopback link (DDZ_TEST_SLOW_LINK=1), then each
#      fuzz target briefly over its seeds (label "fuzz");
#   3. the tsan build: ThreadSanitizer, the tests of threaded code (label "tsan": the socket,
#      the HTTP client, the servers' threads, one short whole game; the whole-game tests run
#      in the asan and release stages);
#   4. the release build (GCC, -O2, NDEBUG): the programs as shipped, and the whole games of
#      both rule sets (label "whole") played again, optimised. Every other test ran under the
#      sanitizers, and stage 1 checked them with GCC.
# Each stage prints its time, and the run ends with a table of them. Exits non-zero on the
# first failing stage.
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
# intercept_tls_get_addr=0: on two CPUs LeakSanitizer's tracer (clang 14, glibc 2.36) found a
# bogus dynamic TLS range for the main thread of the text-label benchmark and crashed ("Tracer
# caught signal 11"); without that tracking leaks are still searched everywhere else.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0}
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
# On the way out, also after a failure: the table of what ran, the failing stage marked.
summary() {
  local status=$?
  if [ "$status" -ne 0 ] && [ -n "$stage_name" ]; then stage_name="$stage_name (FAILED)"; fi
  end_stage
  local took=$((SECONDS - run_start))
  printf '\n== Stage times\n'
  if [ ${#timings[@]} -gt 0 ]; then printf '%s\n' "${timings[@]}"; fi
  printf '%4dm%02ds  total\n' $((took / 60)) $((took % 60))
  return "$status"
}
trap summary EXIT

stage "Format: clang-format over every tracked source"
bash "$root/scripts/check-format.sh"

stage "gcc: check (GCC's warnings over every test, benchmark, fuzz and demo source)"
configure gcc
cmake --build "$build/gcc" --target ddz_compile_check -j "$jobs"

stage "asan: build (clang; ASan + UBSan, lock annotations, fuzz targets)"
configure asan
cmake --build "$build/asan" --target ddz_tests ddz_fuzzers -j "$jobs"

stage "asan: every test, each benchmark briefly"
ctest --test-dir "$build/asan" --output-on-failure -j "$jobs" -LE fuzz

# The test clients and the local servers write every packet alone and in pieces: a test that
# waits for less than it asserts on fails here rather than now and then.
stage "asan: the local servers' tests over a slow, ragged link"
DDZ_TEST_SLOW_LINK=1 ctest --test-dir "$build/asan" --output-on-failure -j "$jobs" -L servers

stage "asan: each fuzz target briefly over its seeds"
if [ -n "$(ctest --test-dir "$build/asan" -N -L fuzz | grep -E '^ +Test +#')" ]; then
  ctest --test-dir "$build/asan" --output-on-failure -j "$jobs" -L fuzz
else
  echo "no fuzz targets yet"
fi

stage "tsan: build (ThreadSanitizer, the threaded tests)"
configure tsan
cmake --build "$build/tsan" --target ddz_tests -j "$jobs"

stage "tsan: the threaded tests"
ctest --test-dir "$build/tsan" --output-on-failure -j "$jobs" -L tsan

stage "release: build (GCC -O2: the programs as shipped, and the whole games)"
configure release
cmake --build "$build/release" --target ddz_whole_games -j "$jobs"

stage "release: the whole games, optimised as shipped"
ctest --test-dir "$build/release" --output-on-failure -j "$jobs" -L whole

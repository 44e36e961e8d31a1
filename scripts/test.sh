#!/usr/bin/env bash
# The project's test command: installs the dependencies, then builds and runs every test.
#   0. format check: every C++ file matches .clang-format (scripts/check-format.sh);
#   1. AddressSanitizer + UndefinedBehaviorSanitizer build, every test (CTest);
#   2. ThreadSanitizer build, the tests of threaded code (label "tsan");
#   3. clang libFuzzer build, every fuzz target briefly over its seeds (label "fuzz").
# Exits non-zero on the first failing stage.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DDZ_BUILD_DIR:-$root/build}
jobs=${DDZ_JOBS:-$(nproc)}

bash "$root/scripts/install-deps.sh"

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$root
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1}
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"
# No sound device on test machines: OpenAL Soft's null backend.
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}

configure() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" "$@" >/dev/null
}

stage() { printf '\n== %s\n' "$*"; }

stage "Format: clang-format over every tracked source"
bash "$root/scripts/check-format.sh"

stage "ASan + UBSan build: every test"
configure "$build/asan" -DDDZ_SANITIZE=address
cmake --build "$build/asan" --target ddz_tests -j "$jobs"
ctest --test-dir "$build/asan" --output-on-failure -j "$jobs" -LE fuzz

stage "ThreadSanitizer build: threaded code"
configure "$build/tsan" -DDDZ_SANITIZE=thread -DDDZ_BENCH=OFF
cmake --build "$build/tsan" --target ddz_tests -j "$jobs"
ctest --test-dir "$build/tsan" --output-on-failure -j "$jobs" -L tsan

stage "libFuzzer build: every fuzz target, briefly"
CC=clang CXX=clang++ configure "$build/fuzz" -DDDZ_FUZZ=ON -DDDZ_TESTS=OFF -DDDZ_BENCH=OFF
cmake --build "$build/fuzz" --target ddz_fuzzers -j "$jobs"
if [ -n "$(ctest --test-dir "$build/fuzz" -N -L fuzz | grep -E '^ +Test +#')" ]; then
  ctest --test-dir "$build/fuzz" --output-on-failure -j "$jobs" -L fuzz
else
  echo "no fuzz targets yet"
fi

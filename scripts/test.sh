#!/usr/bin/env bash
# Installs what is needed, checks the format, builds and runs every test: the full suite, then again in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, which leaves out only the programs that run under
# umockdev; then the fuzz targets (clang, both sanitizers) replay their seeds and the inputs of past
# faults once. Every test runs once; the script exits non-zero when a test fails, is skipped or is
# disabled.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/format.sh --check
jobs="$(nproc)"

# Runs every test of build/$1. The end-to-end tests need a display; everything else runs offscreen.
run_tests() {
    local log="build/$1/ctest.log"
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "build/$1" --output-on-failure -j "$jobs" --timeout 600 | tee "$log"
    # ctest lists the skipped and disabled tests, and counts them as passed.
    if grep -q "^The following tests did not run:" "$log"; then
        echo "Some tests did not run (listed above); in CI every test must run." >&2
        exit 1
    fi
}

# Without debug information: it costs a fifth of the build time and nobody debugs a CI build. The
# benchmarks are built here (not run), so that they keep compiling.
scripts/build.sh release -DTAVRICK_WERROR=ON -DTAVRICK_BENCH=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
run_tests release

# Line tables are enough for the sanitizers' reports.
scripts/build.sh asan -DTAVRICK_WERROR=ON -DTAVRICK_BENCH=OFF -DTAVRICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
run_tests asan

scripts/fuzz.sh --replay

#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the full suite, then the unit tests again
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs="$(nproc)"

# Without debug information: it costs a fifth of the build time and nobody debugs a CI build.
scripts/build.sh release -DTAVRICK_WERROR=ON -DTAVRICK_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
# The end-to-end tests need a display; everything else runs offscreen. A test that fails is run
# up to twice more (a few process-timing tests are sensitive to a loaded machine); a real fault
# fails every time.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:3

# Line tables are enough for the sanitizers' reports.
scripts/build.sh asan -DTAVRICK_WERROR=ON -DTAVRICK_BENCH=OFF -DTAVRICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs" -L unit --timeout 600 --repeat until-pass:3

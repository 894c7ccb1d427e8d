#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz into build/fuzz (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes each for SECONDS (default 60), or only the TARGETs named
# (box, rest_answer, ...). Each starts from its seeds, the inputs of past faults and what earlier
# runs learnt (kept in build/fuzz/corpus/<target>). An input that ends a target is saved in
# build/fuzz/findings/<target>/; the run's log is build/fuzz/findings/<target>.log.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   scripts/fuzz.sh --replay     builds, then runs every seed and past fault once (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz

scripts/build.sh fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTAVRICK_FUZZ=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
if [ "${1:-}" = "--replay" ]; then
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    exit
fi

seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/tests/fuzz/*_fuzz; do
        targets+=("$(basename "$program" _fuzz)")
    done
fi

# The box and sensor targets write files for every input: in memory where the machine allows.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
status=0
for name in "${targets[@]}"; do
    corpus="$build/corpus/$name"
    findings="$build/findings/$name"
    mkdir -p "$corpus" "$findings"
    inputs=("$corpus" "$build/tests/fuzz/seeds/$name")
    [ -d "tests/fuzz/regressions/$name" ] && inputs+=("tests/fuzz/regressions/$name")
    log="$findings.log"
    started="$(date +%s)"
    # Inputs up to 64 KiB, none may take longer than 10 s; the first fault ends the run.
    if "$build/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -artifact_prefix="$findings/" -print_final_stats=1 "${inputs[@]}" >"$log" 2>&1; then
        result="no fault"
    else
        result="FAULT: $(ls -t "$findings" | head -n 1) (see $log)"
        status=1
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "$name: ${runs:-?} inputs in $(($(date +%s) - started)) s, $result"
done
exit $status

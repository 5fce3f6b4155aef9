#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a bounded time, all at
# once (one process per target). Fails when any target finds something: a
# crash, a broken property, a leak, a timeout or running out of memory.
#
#   tests/fuzz/run_fuzz.sh [target...]     default: every target
#
# Environment: FUZZ_SECONDS (time per target, default 60), FUZZ_BUILD (the
# build folder, default build-fuzz), CXX (default clang++).
#
# A finding is saved as <build>/findings/<target>/crash-<sha1> (or leak-,
# timeout-, oom-). Replay it with <build>/fuzz_<target> <file>; once it is
# fixed, copy it into tests/fuzz/corpus/<target>/ so that the corpus test
# (ctest -L fuzz) keeps it fixed.
set -euo pipefail

cd "$(dirname "$0")/../.."
SECONDS_EACH="${FUZZ_SECONDS:-60}"
BUILD="${FUZZ_BUILD:-build-fuzz}"
ALL_TARGETS=(detect_code big5_to_sjis sjis_to_big5 arg_scan round_trip api_stream
  api_detect)
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${ALL_TARGETS[@]}")

mkdir -p "$BUILD"
rm -rf "$BUILD/findings"  # only what this run finds counts
cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANVER_FUZZ=ON -DZANVER_TESTS=ON \
  >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; exit 1; }
cmake --build "$BUILD" -j"$(nproc 2>/dev/null || echo 2)" \
  --target "${targets[@]/#/fuzz_}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "$BUILD/findings/$t"
  # New inputs go to the scratch folder (first); the seeds are only read.
  "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t/" \
    "$work/$t" "tests/fuzz/corpus/$t" >"$BUILD/findings/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
printf '%-14s %14s %9s %8s  %s\n' target executions seconds exec/s result
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  rc=0
  wait "${pids[$i]}" || rc=$?
  log="$BUILD/findings/$t.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  secs="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" |
    tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  found="$(find "$BUILD/findings/$t" -type f | wc -l)"
  result="no findings"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    result="FOUND (exit $rc, $found file(s) in $BUILD/findings/$t, log $log)"
    failed=1
  fi
  printf '%-14s %14s %9s %8s  %s\n' "$t" "${runs:-?}" "${secs:-?}" \
    "${rate:-?}" "$result"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found something; see the logs above" >&2
  for t in "${targets[@]}"; do
    grep -m3 -E 'property failed|ERROR|SUMMARY' "$BUILD/findings/$t.log" \
      >&2 || true
  done
  exit 1
fi

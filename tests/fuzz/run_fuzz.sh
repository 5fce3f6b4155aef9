#!/usr/bin/env bash
# Builds the libFuzzer targets and runs them, several processes at a time.
# Fails when any target finds something: a crash, a broken property, a
# leak, a timeout or running out of memory.
#
#   tests/fuzz/run_fuzz.sh [target...]     default: every target
#
# Environment:
#   FUZZ_SECONDS  time each fuzzing process may take (default 60)
#   FUZZ_JOBS     processes at a time (default: one per target); with more
#                 jobs than targets, the targets share them in turn
#   FUZZ_RUNS     executions per target: each target then runs as many
#                 processes of FUZZ_CHUNK executions (default 10^7) as it
#                 takes, FUZZ_JOBS of them at a time, each also bounded by
#                 FUZZ_SECONDS (default then: none)
#   FUZZ_BUILD    the build folder (default build-fuzz); CXX (default
#                 clang++)
#
# A long run on every core, at least 10^8 executions per target:
#
#   FUZZ_JOBS=$(nproc) FUZZ_RUNS=100000000 tests/fuzz/run_fuzz.sh
#
# and one bounded by time alone, an hour on every core:
#
#   FUZZ_JOBS=$(nproc) FUZZ_SECONDS=3600 tests/fuzz/run_fuzz.sh
#
# The processes of one target share its scratch corpus, so that what one
# finds the others build on. A finding is saved as
# <build>/findings/<target>/crash-<sha1> (or leak-, timeout-, oom-). Replay
# it with <build>/fuzz_<target> <file>; once it is fixed, copy it into
# tests/fuzz/corpus/<target>/ so that the corpus test (ctest -L fuzz) keeps
# it fixed.
set -euo pipefail

cd "$(dirname "$0")/../.."
BUILD="${FUZZ_BUILD:-build-fuzz}"
ALL_TARGETS=(detect_code big5_to_sjis sjis_to_big5 arg_scan round_trip api_stream
  api_detect api_open api_converter api_detector api_buffers api_screen)
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${ALL_TARGETS[@]}")
JOBS="${FUZZ_JOBS:-${#targets[@]}}"
RUNS="${FUZZ_RUNS:-}"
CHUNK="${FUZZ_CHUNK:-10000000}"
if [ -n "$RUNS" ]; then
  SECONDS_EACH="${FUZZ_SECONDS:-0}"  # 0: no limit
else
  SECONDS_EACH="${FUZZ_SECONDS:-60}"
fi

mkdir -p "$BUILD"
rm -rf "$BUILD/findings"  # only what this run finds counts
cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANVER_FUZZ=ON -DZANVER_TESTS=ON \
  >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; exit 1; }
cmake --build "$BUILD" -j"$JOBS" --target "${targets[@]/#/fuzz_}"

# The processes to run: "target runs" lines, runs 0 for a time bound only.
queue=()
if [ -n "$RUNS" ]; then
  for t in "${targets[@]}"; do
    left="$RUNS"
    while [ "$left" -gt 0 ]; do
      n=$((left < CHUNK ? left : CHUNK))
      queue+=("$t $n")
      left=$((left - n))
    done
  done
else
  n=$((JOBS > ${#targets[@]} ? JOBS : ${#targets[@]}))
  for ((i = 0; i < n; i++)); do
    queue+=("${targets[$((i % ${#targets[@]}))]} 0")
  done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "$BUILD/findings/$t"
  rm -f "$BUILD/findings/$t".*.log
done

start="$(date +%s)"
running=0
for i in "${!queue[@]}"; do
  read -r t n <<<"${queue[$i]}"
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  limits=(-max_total_time="$SECONDS_EACH")
  [ "$n" -eq 0 ] || limits+=(-runs="$n")
  # New inputs go to the scratch folder (first); the seeds are only read.
  "$BUILD/fuzz_$t" "${limits[@]}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$BUILD/findings/$t/" "$work/$t" "tests/fuzz/corpus/$t" \
    >"$BUILD/findings/$t.$i.log" 2>&1 &
  running=$((running + 1))
done
wait || true
elapsed=$(($(date +%s) - start))

failed=0
printf '%-14s %6s %14s %8s  %s\n' target procs executions exec/s result
for t in "${targets[@]}"; do
  logs=("$BUILD/findings/$t".*.log)
  runs="$(cat "${logs[@]}" |
    sed -n 's/^stat::number_of_executed_units: *//p' |
    awk '{ s += $1 } END { print s + 0 }')"
  rate="$(cat "${logs[@]}" |
    sed -n 's/^stat::average_exec_per_sec: *//p' |
    awk '{ s += $1; n++ } END { print n ? int(s / n) : 0 }')"
  finished="$(grep -l '^stat::number_of_executed_units' "${logs[@]}" |
    wc -l)"
  found="$(find "$BUILD/findings/$t" -type f | wc -l)"
  result="no findings"
  if [ "$finished" -ne "${#logs[@]}" ] || [ "$found" -ne 0 ]; then
    result="FOUND ($found file(s) in $BUILD/findings/$t, logs $BUILD/findings/$t.*.log)"
    failed=1
  fi
  printf '%-14s %6s %14s %8s  %s\n' "$t" "${#logs[@]}" "$runs" "$rate" \
    "$result"
done
echo "wall time: $elapsed s, $JOBS process(es) at a time"
if [ "$failed" -ne 0 ]; then
  echo "fuzzing found something; see the logs above" >&2
  for t in "${targets[@]}"; do
    grep -h -m3 -E 'property failed|ERROR|SUMMARY' "$BUILD/findings/$t".*.log \
      >&2 || true
  done
  exit 1
fi

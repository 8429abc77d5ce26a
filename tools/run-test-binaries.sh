#!/usr/bin/env bash
# Runs every test binary of a build directly, each as one process, the way
# GoogleTest runs it: in its own order, then shuffled with three seeds. ctest
# runs each test in a process of its own; these runs find the tests that hold
# only because of what ran, or did not run, before them in the same process
# (state left in a static, a cache, the application object).
#   tools/run-test-binaries.sh [BUILD_DIR]   (default: build)
#   JOBS=n   at most n runs at a time (default: the processor count)
# A binary made for one screen size runs on it without being told
# (tests/support/main_gui/TestScreen.h). Prints one line per binary and, for
# a failed run, its failed tests; exits 1 when a run failed.
set -euo pipefail

BUILD=${1:-build}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 4)}
SEEDS=(1 2 3)

if [ ! -d "$BUILD/tests" ]; then
  echo "run-test-binaries: no $BUILD/tests; build first" >&2
  exit 2
fi
BUILD=$(cd "$BUILD" && pwd)
mapfile -t binaries < <(find "$BUILD/tests" -type f -name 'test_*' -perm -u+x | sort)
if [ ${#binaries[@]} -eq 0 ]; then
  echo "run-test-binaries: no test binaries under $BUILD/tests" >&2
  exit 2
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'

# One run: binary, "own" or a seed, log file. From the binary's folder, as
# ctest starts it.
run_one() {
  local bin=$1 order=$2 log=$3 rc=0
  local args=()
  if [ "$order" != own ]; then
    args=(--gtest_shuffle "--gtest_random_seed=$order")
  fi
  (cd "$(dirname "$bin")" && timeout 900 "$bin" "${args[@]}") >"$log" 2>&1 || rc=$?
  echo "$rc" >"$log.rc"
}
export -f run_one

start=$(date +%s)
for i in "${!binaries[@]}"; do
  for order in own "${SEEDS[@]}"; do
    printf '%s\0%s\0%s\0' "${binaries[$i]}" "$order" "$logs/$i.$order"
  done
done | xargs -0 -n 3 -P "$JOBS" bash -c 'run_one "$0" "$1" "$2"'

failed=0
for i in "${!binaries[@]}"; do
  name=$(basename "${binaries[$i]}")
  line=""
  for order in own "${SEEDS[@]}"; do
    log="$logs/$i.$order"
    rc=$(cat "$log.rc" 2>/dev/null || echo "?")
    label=$([ "$order" = own ] && echo "own order" || echo "seed $order")
    if [ "$rc" = 0 ]; then
      line+=" | $label: ok"
    else
      failed=1
      line+=" | $label: FAILED (exit $rc)"
    fi
  done
  echo "$name$line"
  for order in own "${SEEDS[@]}"; do
    log="$logs/$i.$order"
    if [ "$(cat "$log.rc" 2>/dev/null || echo "?")" != 0 ]; then
      echo "  $name, $([ "$order" = own ] && echo "own order" || echo "--gtest_shuffle --gtest_random_seed=$order"):"
      # The failed tests, or the end of the output when it stopped short of
      # its summary (a crash, the time-out).
      if grep -q '^\[  FAILED  \] [0-9]* tests\?, listed below' "$log"; then
        sed -n '/^\[  FAILED  \] [0-9]* tests\?, listed below/,$p' "$log" | sed 's/^/    /'
      else
        tail -n 20 "$log" | sed 's/^/    /'
      fi
    fi
  done
done
echo "run-test-binaries: ${#binaries[@]} binaries, own order and seeds ${SEEDS[*]}, $(($(date +%s) - start)) s"
exit "$failed"

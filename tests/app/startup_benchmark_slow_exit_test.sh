#!/usr/bin/env bash
# startup_benchmark repeats a close request that seems unanswered, every 2 s; its "close to exit"
# must still count from the first request, or a slow exit looks fast. The application is made to
# take 2.5 s longer to end (a library preloaded into it): the benchmark must report at least that,
# and that the run needed a repeated request. Runs on an X server of its own.
#   startup_benchmark_slow_exit_test.sh <startup_benchmark> <delayed-exit library>
set -u

if [ -z "${CALYRA_OWN_X_SERVER:-}" ]; then
    CALYRA_OWN_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi

bench=$1
library=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT

fail() { echo "FAIL: $*"; sed 's/^/  benchmark: /' "$out"; exit 1; }

LD_PRELOAD="$library" "$bench" --runs 1 > "$out" 2>&1
status=$?

# 2: the first frame came later than its goal, which a loaded machine may cause; the exit is
# still timed.
[ "$status" -eq 0 ] || [ "$status" -eq 2 ] || fail "exit status $status"

median=$(sed -n 's/^close to exit: *median \([0-9.]*\) ms.*/\1/p' "$out")
[ -n "$median" ] || fail "no close-to-exit figure"
awk -v m="$median" 'BEGIN { exit !(m >= 2500) }' || fail "a 2.5 s slower exit reported as $median ms"
grep -q "^close requests repeated: in 1 of 1 runs, [1-9][0-9]* repeats in all$" "$out" \
    || fail "the repeated close request is not counted"
echo "ok: close to exit $median ms"

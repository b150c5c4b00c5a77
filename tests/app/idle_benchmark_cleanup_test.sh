#!/usr/bin/env bash
# idle_cpu_benchmark makes a home of its own for the application it measures; a run that fails or
# is interrupted must not leave it behind. Runs on an X server of its own.
#   idle_benchmark_cleanup_test.sh <idle_cpu_benchmark>
set -u

if [ -z "${CALYRA_OWN_X_SERVER:-}" ]; then
    CALYRA_OWN_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi

bench=$1
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/tmp"

fail() { echo "FAIL ($case_name): $*"; sed 's/^/  benchmark: /' "$work/out"; exit 1; }

# Homes the benchmark may have made: in the temporary folder it was given, or in /tmp since the
# test started (the application tests never run side by side, so nothing else makes them there).
ls -d /tmp/calyra-idle* > "$work/before" 2>/dev/null
homes() { { ls -d "$work/tmp"/calyra-idle* 2>/dev/null; ls -d /tmp/calyra-idle* 2>/dev/null | grep -vxFf "$work/before"; } | grep .; }

wait_for_exit()
{
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$pid" 2>/dev/null && fail "still running after 60 s"
    wait "$pid"; status=$?; pid=
}

# The application cannot reach its X server, so it never connects the speakers.
case_name="the application fails"
TMPDIR="$work/tmp" DISPLAY=:nowhere "$bench" --seconds 1 > "$work/out" 2>&1 & pid=$!
wait_for_exit
[ "$status" -ne 0 ] || fail "a run without the speakers connected ended with status 0"
grep -q "not both connected" "$work/out" || fail "it failed otherwise than expected"
leaked=$(homes) && { rm -rf $leaked; fail "left behind: $leaked"; }
echo "ok ($case_name)"

# Interrupted once its home exists, while it waits for the speakers or measures.
for signal in INT TERM; do
    case_name="interrupted by SIG$signal"
    TMPDIR="$work/tmp" "$bench" --seconds 60 > "$work/out" 2>&1 & pid=$!
    for _ in $(seq 150); do homes > /dev/null && break; sleep 0.2; done
    homes > /dev/null || fail "no home made"
    kill -s "$signal" "$pid"
    wait_for_exit
    [ "$status" -ne 0 ] || fail "an interrupted run ended with status 0"
    leaked=$(homes) && { rm -rf $leaked; fail "left behind: $leaked"; }
    echo "ok ($case_name)"
done

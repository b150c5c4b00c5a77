#!/usr/bin/env bash
# README's block "Updating firmware without a speaker", run as README gives it, so that it cannot
# drift from the programs. The block's lines run in order in two shells, as a reader runs them:
# the first shell (from the repository root, here a folder whose build/ is this build) runs the
# lines up to the first simulator and every simulator line, each simulator reading its commands
# from a pipe; the lines after a simulator run in a second shell, from the root too, with the
# exports that simulator printed. The one change to the block: its image folder /tmp/fw is this
# run's own, so that two runs never share it.
#   readme_firmware_test.sh <README.md> <build folder>
set -u

# shellcheck source=simulator_pipe.sh
source "$(dirname "$0")/simulator_pipe.sh"

readme=$1 build=$2
work=$(mktemp -d)
shell_pid=

cleanup()
{
    exec 3>&- 2>/dev/null
    # The first shell and its simulator are a process group of their own.
    [ -n "$shell_pid" ] && kill -TERM -- -"$shell_pid" 2>/dev/null && wait "$shell_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap '' PIPE   # a simulator that died shows as a failed check, not a killed script

fail()
{
    echo "FAIL ($step): $*"
    echo "--- first shell"; cat "$work/first.out"
    echo "--- second shell"; cat "$work/second.out" 2>/dev/null
    exit 1
}

root="$work/root"
mkdir -p "$root"
ln -s "$build" "$root/build"
: > "$work/first.out"

# The section's first block, with the run's own image folder.
awk '/^## Updating firmware without a speaker/ { section = 1; next }
     section && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" | sed "s#/tmp/fw#$work/fw#g" > "$work/block"
step="README block"
grep -q 'speaker-sim' "$work/block" || fail "no simulator line in the block"

is_simulator() { case "$1" in *speaker-sim/speaker-sim*) return 0 ;; esac; return 1; }
simulators=0

# Polls the first shell's output until a pattern shows count times, for up to 60 s or until the
# shell has ended; with a command, sends it to the simulator each round.
wait_for()
{
    local count=$1 pattern=$2 command=${3:-}

    for _ in $(seq 300); do
        [ -n "$command" ] && echo "$command" >&3 2>/dev/null
        [ "$(grep -c -- "$pattern" "$work/first.out")" -ge "$count" ] && return 0
        kill -0 "$shell_pid" 2>/dev/null || return 1
        sleep 0.2
    done

    return 1
}

# The first shell: the lines before the first simulator, then each simulator in turn; a simulator
# ends on 'quit', and the shell goes on to the next line.
awk -v sims=0 '/speaker-sim\/speaker-sim/ { sims = 1 } { if (sims && $0 !~ /speaker-sim\/speaker-sim/) next; print }' \
    "$work/block" > "$work/first.sh"
mkfifo "$work/first.in"
(cd "$root" && exec setsid bash "$work/first.sh" < "$work/first.in" > "$work/first.out" 2>&1) & shell_pid=$!
exec 3> "$work/first.in"

seen_simulator=0
while IFS= read -r line; do
    if is_simulator "$line"; then
        step=$line
        # The simulator before it ends, as a reader stops it before starting the next.
        [ "$simulators" -gt 0 ] && echo quit >&3
        simulators=$((simulators + 1))
        wait_for "$simulators" "export CALYRA_DEV_ROOT=" || fail "the simulator did not start"
        CALYRA_SYSFS_ROOT=$(sed -n 's/.*export CALYRA_SYSFS_ROOT=//p' "$work/first.out" | tail -n 1)
        CALYRA_DEV_ROOT=$(sed -n 's/.*export CALYRA_DEV_ROOT=//p' "$work/first.out" | tail -n 1)
        export CALYRA_SYSFS_ROOT CALYRA_DEV_ROOT
        seen_simulator=1
        continue
    fi

    # Comments, and the first shell's own lines before its first simulator.
    case "$line" in ''|'#'*) continue ;; esac
    [ "$seen_simulator" = 1 ] || continue

    step=$line
    (cd "$root" && bash -c "$line") > "$work/second.out" 2>&1 || fail "exit status $?"

    # What the block's comments promise.
    case "$line" in
        *"mwcli firmware "*)
            tail -n 1 "$work/second.out" | grep -q '^{"result":0,' || fail "the firmware run did not end with result 0" ;;
        *"get board-identity"*)
            grep -qF '[1,5,0]' "$work/second.out" || fail "the speaker does not report version 1.5.0" ;;
    esac
    echo "ok: $line"
done < "$work/block"

[ "$simulators" -gt 0 ] || fail "no simulator ran"

# The last simulator plays the recovered bare board: booted, within the flash rules.
step="board"
wait_for 1 "board: mode 2 .* 0 rule breaches" board || fail "the board did not boot cleanly"
quit_simulator "$shell_pid"
shell_pid=
echo "ok: the block ran as README gives it"

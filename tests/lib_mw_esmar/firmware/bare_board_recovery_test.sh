#!/usr/bin/env bash
# The recovery of a bare board from the command line, as a developer runs it: speaker-sim plays a
# board in ROM boot mode whose EEPROM names the device, mwcli recovers it from an image folder, and
# the simulator's 'board' command must then show it booted with no breach of the flash rules.
# Usage: bare_board_recovery_test.sh SPEAKER_SIM MWCLI
set -u

# shellcheck source=simulator_pipe.sh
source "$(dirname "$0")/simulator_pipe.sh"

sim_tool=$1
mwcli_tool=$2
work=$(mktemp -d)
sim_pid=

cleanup()
{
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap '' PIPE   # a simulator that died shows as a failed check, not a killed script

fail()
{
    echo "FAIL ($case_name): $*"
    echo "--- simulator"; cat "$work/sim.out"
    echo "--- mwcli"; tail -n 20 "$work/mwcli.out" 2>/dev/null
    exit 1
}

# Polls the simulator's output for a pattern for up to 30 s; with a command, sends it each round.
wait_for()
{
    local pattern=$1 command=${2:-}

    for _ in $(seq 150); do
        [ -n "$command" ] && echo "$command" >&3 2>/dev/null
        grep -q -- "$pattern" "$work/sim.out" && return 0
        sleep 0.2
    done

    return 1
}

random_file() { head -c "$2" /dev/urandom > "$work/images/$1"; }

# processor, EEPROM identity, mwcli options, and the images that model's recovery reads.
cases=(
    "rt1060|137:1234567|--full-image|cadrin-fw-application_encrypted.bin cadrin-fw-application_encrypted_update.bin"
    "rt1060|199:1234567|--gpio-reset|hestor-fw-application_encrypted.bin"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r processor identity options images <<< "$entry"
    case_name="$processor $identity $options"
    rm -rf "$work/images" "$work/sim.in"
    mkdir -p "$work/images"
    random_file imxrt106x-flashloader.bin 3000
    random_file imxrt1011-flashloader.bin 2000
    random_file normal_tag.bin 64

    for image in $images; do
        random_file "$image" 20000
    done

    # The GPIO3 data and direction words of Hestor's hardware reset: one register each.
    printf '\0\0\0\0' > "$work/images/hestor_gpio3_dr.bin"
    printf '\0\0\0\0' > "$work/images/hestor_gpio3_gdir.bin"

    # The simulator reads its commands from a pipe this script holds open on descriptor 3.
    mkfifo "$work/sim.in"
    "$sim_tool" --dfu "$processor" --eeprom "$identity" < "$work/sim.in" > "$work/sim.out" 2>&1 &
    sim_pid=$!
    exec 3> "$work/sim.in"

    wait_for "export CALYRA_DEV_ROOT=" || fail "the simulator did not start"
    CALYRA_SYSFS_ROOT=$(sed -n 's/.*export CALYRA_SYSFS_ROOT=//p' "$work/sim.out")
    CALYRA_DEV_ROOT=$(sed -n 's/.*export CALYRA_DEV_ROOT=//p' "$work/sim.out")
    export CALYRA_SYSFS_ROOT CALYRA_DEV_ROOT

    # shellcheck disable=SC2086
    "$mwcli_tool" firmware 0 "" --folder "$work/images" $options > "$work/mwcli.out" 2>&1
    tail -n 1 "$work/mwcli.out" | grep -q '^{"result":0,' || fail "the recovery did not end with result 0"

    wait_for "board: mode 2 .* 0 rule breaches" board || fail "the board did not boot cleanly"

    quit_simulator "$sim_pid"
    sim_pid=
    echo "ok ($case_name)"
done

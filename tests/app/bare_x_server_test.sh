#!/usr/bin/env bash
# A program of the project on an X server without a window manager: its window shows, carries the
# window protocols (WM_DELETE_WINDOW), and a close request, as a title-bar button sends it, ends
# the program. Runs on an X server of its own (xvfb-run -a), where no other client has made the
# window-manager atoms, as under scripts/run without a display.
# Arguments: calyra-x11, the window's title, then the program and its arguments.
set -u

if [ -z "${CALYRA_OWN_X_SERVER:-}" ]; then
    CALYRA_OWN_X_SERVER=1 exec xvfb-run -a "$0" "$@"
fi

x11="$1"
title="$2"
shift 2
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT

fail() { echo "$1" >&2; echo "--- the program's output:" >&2; cat "$scratch/output" >&2; exit 1; }

"$@" > "$scratch/output" 2>&1 &
pid=$!

# A window of that name may come and go while the program starts (the editor's, for one): the
# one that stays is asked.
protocols=""
for _ in $(seq 1 100); do
    found=$("$x11" wait "$title" 30000) || fail "no window named $title appeared"
    window=${found%% *}
    protocols=$(xprop -id "$window" WM_PROTOCOLS 2>/dev/null) && break
    protocols=""
    sleep 0.1
done
[ -n "$protocols" ] || fail "no window named $title stayed"
kill -0 "$pid" 2>/dev/null || fail "the program ended after showing its window"

echo "$protocols"
echo "$protocols" | grep -q WM_DELETE_WINDOW || fail "the window does not take close requests"

# Asked again should the window have been made anew meanwhile (the framework recreates a window
# whose title-bar kind changes), for up to 20 s.
for _ in $(seq 1 10); do
    "$x11" close "$window"

    for _ in $(seq 1 20); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done

    found=$("$x11" wait "$title" 1000) && window=${found%% *}
done
kill -0 "$pid" 2>/dev/null && fail "a close request did not end the program"

wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q "X Error" "$scratch/output" && fail "an X error was reported"
echo "window shown and closed on a bare X server"

#!/usr/bin/env bash
# scripts/demo: the window comes up, both simulated speakers are chosen and
# asked to identify, the window is saved as demo.png, closed, and nothing of the demo is left.
# Runs on an X server of its own. Arguments: the source root, the build folder, calyra-x11, and
# the folder for demo.png.
set -u

# On an X server of its own: the suite's shared one also shows the test programs' windows of the
# same name, which would be taken for the application's.
if [ -z "${CALYRA_OWN_X_SERVER:-}" ]; then
    CALYRA_OWN_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi

root="$1" build="$2" x11="$3" out="$4"
scratch=$(mktemp -d)
demo_pid=""
holder=""
watcher=""
# The demo runs in a process group of its own, and a failure ends the whole group: the demo script
# takes a signal only once the application it waits for has ended.
stop_demo() {
    kill -TERM -- "-$demo_pid" 2>/dev/null
    for _ in $(seq 1 100); do
        kill -0 "$demo_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$demo_pid" 2>/dev/null
    wait "$demo_pid" 2>/dev/null
}
cleanup() {
    [ -n "$demo_pid" ] && stop_demo
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# The window-manager atoms exist before the application connects, and stay while it runs.
coproc HOLD { exec "$x11" hold; }
holder=$HOLD_PID
read -r ready <&"${HOLD[0]}" && [ "$ready" = ready ] || { echo "the X helper did not start" >&2; exit 1; }

# Every window mapped or unmapped from before the demo starts.
"$x11" maps >"$scratch/maps" &
watcher=$!
for _ in $(seq 1 200); do
    grep -q '^ready$' "$scratch/maps" && break
    sleep 0.05
done
grep -q '^ready$' "$scratch/maps" || { echo "the X helper did not start" >&2; exit 1; }

# The demo makes its home under TMPDIR: here, so its support log can be read.
TMPDIR="$scratch" CALYRA_BUILD_DIR="$build" setsid "$root/scripts/demo" 137 >"$scratch/demo.out" 2>&1 &
demo_pid=$!

# Looked for while the demo runs: one that ended (another Calyra already running, say) shows none.
window=""
for _ in $(seq 1 30); do
    read -r window _ < <("$x11" wait Calyra 1000) && break
    window=""
    kill -0 "$demo_pid" 2>/dev/null || break
done
[ -n "$window" ] || { cat "$scratch/demo.out" >&2; echo "no Calyra window" >&2; exit 1; }

identified() {
    local log
    log=$(find "$scratch" -path '*Support*' -name '*.txt' -o -path '*Support*' -name '*.log' 2>/dev/null | head -n 1)
    [ -n "$log" ] && grep -q "Calling set_identify for device\[ .*DEMO-L" "$log" \
                  && grep -q "Calling set_identify for device\[ .*DEMO-R" "$log"
}

for _ in $(seq 1 300); do
    identified && break
    sleep 0.1
done
identified || { find "$scratch" -type f >&2; cat "$scratch/demo.out" >&2; echo "the speakers were not both identified" >&2; exit 1; }

# The main window is made once, at its size: no window shows for a moment and goes before it.
[ "$(grep -c '^map ' "$scratch/maps")" = 1 ] && grep -q "^map $window " "$scratch/maps" && ! grep -q '^unmap ' "$scratch/maps" \
    || { cat "$scratch/maps" >&2; echo "the application showed a window before the one that stays" >&2; exit 1; }

# Let the panel take in the speakers' reports before the picture.
sleep 1
"$x11" png "$window" "$out/demo.png" || { echo "could not save demo.png" >&2; exit 1; }

# A close request is now and then not acted on under load (seen once in thirteen loaded runs of the
# suite; as with the start-up tests' Return, the input is taken to wait unread in the framework's
# X queue): it is sent again after 5 s, as a user clicks again. A demo that never ends still fails.
"$x11" close "$window"
for i in $(seq 1 200); do
    kill -0 "$demo_pid" 2>/dev/null || break
    [ "$i" = 50 ] && "$x11" close "$window" 2>/dev/null
    sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
    echo "the demo did not end when its window closed" >&2
    exit 1
fi
wait "$demo_pid"
status=$?
demo_pid=""

# Nothing of the demo may be left: no simulator, no application, no demo home.
if pgrep -f "speaker-sim --device 137 --serial DEMO-L" >/dev/null; then
    echo "the simulator is still running" >&2
    exit 1
fi
if ls "$scratch" | grep -q calyra-demo; then
    echo "the demo's home was left behind" >&2
    exit 1
fi
[ "$status" -eq 0 ] || { cat "$scratch/demo.out" >&2; echo "the demo ended with status $status" >&2; exit 1; }
echo "demo shown with both speakers, closed, nothing left"

#!/usr/bin/env bash
# Starts the application, waits for its main window, checks that it stays
# up and that a second launch quits at once, then closes it. Runs on an X server of its own.
set -u

# On an X server of its own: the suite's shared one also shows the test programs' windows of the
# same name, which would be taken for the application's.
if [ -z "${CALYRA_OWN_X_SERVER:-}" ]; then
    CALYRA_OWN_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi

app="$1"
home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" CALYRA_DEVELOPER_RES=""
# The configuration file the build writes beside the binary names its pack.
export CALYRA_REGISTRY_FILE="$2"
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$home"' EXIT

"$app" &
pid=$!

window_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Calyra"'; }

for _ in $(seq 1 200); do
    window_shown && break
    kill -0 "$pid" 2>/dev/null || { echo "the application exited before showing its window" >&2; exit 1; }
    sleep 0.1
done
window_shown || { echo "no window named Calyra appeared" >&2; exit 1; }

# A second instance must quit on its own while the first keeps running.
timeout 20 "$app"
second=$?
[ "$second" -eq 0 ] || { echo "the second instance did not quit by itself (status $second)" >&2; exit 1; }

sleep 1
kill -0 "$pid" 2>/dev/null || { echo "the first instance did not stay up" >&2; exit 1; }
window_shown || { echo "the main window went away" >&2; exit 1; }
echo "window shown, single instance enforced"

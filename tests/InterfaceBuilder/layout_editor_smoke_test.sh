#!/usr/bin/env bash
# Starts the layout editor on a copy of a panel, waits for the document's window (named after
# the file), checks that it stays up, then ends it. Needs a display (xvfb-run -a).
set -u

editor="$1"
panel="$2"
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run the tests under xvfb-run -a" >&2
    exit 1
fi

cp "$panel" "$scratch/EditedPanel.xml"
before=$(sha256sum "$scratch/EditedPanel.xml")

"$editor" "$scratch/EditedPanel.xml" &
pid=$!

window_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"EditedPanel"'; }

for _ in $(seq 1 200); do
    window_shown && break
    kill -0 "$pid" 2>/dev/null || { echo "the editor exited before showing its window" >&2; exit 1; }
    sleep 0.1
done
window_shown || { echo "no window named EditedPanel appeared" >&2; exit 1; }

sleep 1
kill -0 "$pid" 2>/dev/null || { echo "the editor did not stay up" >&2; exit 1; }
[ "$(sha256sum "$scratch/EditedPanel.xml")" = "$before" ] || { echo "opening the panel changed its file" >&2; exit 1; }
echo "document window shown"

#!/usr/bin/env bash
# Starts the layout editor on a copy of a panel, waits for the document's window (named after
# the file), checks that it shows once and stays up, then ends it. Runs on an X server of its own.
# Arguments: the editor, the panel, calyra-x11.
set -u

# On an X server of its own: on the suite's shared one, other tests' windows come and go while
# this one is looked for.
if [ -z "${CALYRA_OWN_X_SERVER:-}" ]; then
    CALYRA_OWN_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi

editor="$1" panel="$2" x11="$3"
scratch=$(mktemp -d)
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
pid="" watcher=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "$1" >&2; [ -f "$scratch/maps" ] && { echo "--- windows mapped and unmapped:" >&2; cat "$scratch/maps" >&2; }; exit 1; }

cp "$panel" "$scratch/EditedPanel.xml"
before=$(sha256sum "$scratch/EditedPanel.xml")

# Every window mapped or unmapped from before the editor starts.
"$x11" maps >"$scratch/maps" &
watcher=$!
for _ in $(seq 1 200); do
    grep -q '^ready$' "$scratch/maps" && break
    kill -0 "$watcher" 2>/dev/null || fail "the X helper did not start"
    sleep 0.05
done
grep -q '^ready$' "$scratch/maps" || fail "the X helper did not start"

"$editor" "$scratch/EditedPanel.xml" &
pid=$!

read -r window _ < <("$x11" wait EditedPanel 20000) || fail "no window named EditedPanel appeared"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the editor did not stay up"
read -r still _ < <("$x11" wait EditedPanel 0)
[ "${still:-}" = "$window" ] || fail "the window named EditedPanel went away or was made anew"

# The window is made once, at its place: no window shows for a moment and goes before it.
for _ in $(seq 1 200); do
    grep -q "^map $window " "$scratch/maps" && break
    sleep 0.05
done
grep -q "^map $window " "$scratch/maps" || fail "the helper saw no map of the window"
[ "$(grep -c '^map ' "$scratch/maps")" = 1 ] && ! grep -q '^unmap ' "$scratch/maps" \
    || fail "the editor showed a window before the one that stays"

[ "$(sha256sum "$scratch/EditedPanel.xml")" = "$before" ] || fail "opening the panel changed its file"
echo "document window shown once"

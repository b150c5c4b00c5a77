#!/usr/bin/env bash
# Starts the real application in one environment and checks what a user sees and what it logs.
#   startup_test.sh <Calyra> <calyra-x11> <Calyra.pak> <output folder> <scenario>
# Scenarios: ok, settings-damaged (the main window opens); pack-missing, pack-damaged,
# no-firmware (the "Fatal Error" box). Runs on an X server of its own.
set -u

# On an X server of its own: the suite's shared one also shows the test programs' windows of the
# same name, which would be taken for the application's.
if [ -z "${CALYRA_OWN_X_SERVER:-}" ]; then
    CALYRA_OWN_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi

app="$1" x11="$2" pack="$3" out="$4" scenario="$5"
root=$(mktemp -d)
pid=""
holder=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$root"' EXIT

fail() {
    echo "FAIL ($scenario): $*" >&2
    # An instance that quits at once, writing nothing, found the machine-wide single-instance lock
    # taken: another Calyra runs (a test of another build folder, say).
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"; echo "  the application had ended, status $?" >&2; pid=""
    fi
    [ -n "$(logfile)" ] && sed 's/^/  log: /' "$(logfile)" >&2
    exit 1
}

export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" CALYRA_DEVELOPER_RES=""
export CALYRA_REGISTRY_FILE="$root/registry.conf"
mkdir -p "$HOME" "$root/install"
settings="$XDG_CONFIG_HOME/Corvane/Calyra"
logfile() { ls "$settings/Support Logs/"*.txt 2>/dev/null | head -1; }

respath="$root/install/Calyra.pak"
case "$scenario" in
    ok|settings-damaged) cp "$pack" "$respath"; mkdir "$root/install/Firmware" ;;
    pack-missing)        mkdir "$root/install/Firmware" ;;
    pack-damaged)        head -c 40 "$pack" > "$respath"; mkdir "$root/install/Firmware" ;;
    no-firmware)         cp "$pack" "$respath" ;;
    *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
printf '[SOFTWARE\\Corvane\\Calyra]\nResPath=%s\n' "$respath" > "$CALYRA_REGISTRY_FILE"

if [ "$scenario" = settings-damaged ]; then
    mkdir -p "$settings"
    printf '<!DOCTYPE r [<!ENTITY a "x&a;">]><r v="&a;"/>' > "$settings/settings.properties"
fi

# The window-manager atoms exist before the application connects, and stay while it runs.
coproc HOLD { exec "$x11" hold; }
holder=$HOLD_PID
read -r ready <&"${HOLD[0]}" && [ "$ready" = ready ] || fail "the X helper did not start"

"$app" & pid=$!

case "$scenario" in
    pack-missing|pack-damaged|no-firmware)
        read -r box width height < <("$x11" wait "Fatal Error" 20000) || fail "no Fatal Error box"
        "$x11" png "$box" "$out/fatal-error-$scenario.png" || fail "no snapshot of the box"
        [ "$("$x11" count Calyra)" = 0 ] || fail "a main window opened"
        # A key sent in the moment the box is mapped can come before the box takes the focus and be
        # lost, as on any X server without a window manager; it is pressed again, as a user would,
        # and a box that never closes on Return still fails.
        for press in 1 2 3; do
            "$x11" key "$box" Return || fail "could not send Return"
            for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
            kill -0 "$pid" 2>/dev/null || break
            echo "Return pressed $press time(s), the box is still there" >&2
        done
        kill -0 "$pid" 2>/dev/null && fail "Return did not close the box"
        wait "$pid"; status=$?; pid=""
        [ "$status" = 0 ] || fail "exit code $status"
        log=$(logfile)

        # What each environment must log, in order; a missing log folder is checked in-process.
        heading="Some fatal error(s) occured while launching app:"
        case "$scenario" in
            pack-missing) expected=("FATAL: Missing Firmware files folder." "$heading" "Cannot find pak or graphical resources."
                                    "Missing Firmware files folder.") ;;
            pack-damaged) expected=("SharedData: ERROR: the resource pack $respath is damaged: " "$heading"
                                    "Cannot find pak or graphical resources.") ;;
            no-firmware)  expected=("FATAL: Missing Firmware files folder." "$heading" "Missing Firmware files folder.") ;;
        esac
        expected+=("Please check errors above and install again Calyra." "SharedData status: FATAL ERROR: Not Initialised")
        line=0
        for text in "${expected[@]}"; do
            found=$(grep -nF -- "$text" "$log" | awk -F: -v after="$line" '$1 > after { print $1; exit }')
            [ -n "$found" ] || fail "log lacks, in order: $text"
            line=$found
        done
        grep -q "App Shutdown at:" "$log" || fail "no shutdown banner"
        echo "PASS ($scenario): box shown, closed on Return, exit 0, no main window"
        exit 0
        ;;
esac

read -r window width height < <("$x11" wait Calyra 20000) || fail "no main window"
# The window maps before it takes its size: a busy machine shows it at 128x128 for a while.
for _ in $(seq 1 200); do
    [ "$width" = 1140 ] && [ "$height" = 700 ] && break
    sleep 0.05
    read -r window width height < <("$x11" wait Calyra 20000) || fail "no main window"
done
[ "$width" = 1140 ] && [ "$height" = 700 ] || fail "main window is ${width}x${height}, not 1140x700"
[ "$("$x11" count "Fatal Error")" = 0 ] || fail "a Fatal Error box opened"

# The log is complete up to here; a second launch must quit without writing to it.
for _ in $(seq 1 100); do grep -q "SharedData status: Initialised" "$(logfile)" 2>/dev/null && break; sleep 0.05; done
grep -q "SharedData status: Initialised" "$(logfile)" || fail "no Initialised status line"
before=$(wc -l < "$(logfile)")
timeout 20 "$app" || fail "the second instance did not quit by itself"
[ "$(wc -l < "$(logfile)")" = "$before" ] || fail "the second instance wrote to the log"
[ "$("$x11" count Calyra)" = 1 ] || fail "the second instance opened a window"

sleep 0.3   # one frame for the snapshot
"$x11" png "$window" "$out/main-window-$scenario.png" || fail "no snapshot of the main window"

"$x11" close "$window" || fail "could not close the window"
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "closing the window did not quit"
wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit code $status"

# The framework keeps an XML value as the element itself.
grep -A1 'name="GUIScale"' "$settings/settings.properties" | grep -q '<GuiScale ScaleRatioWidth="1.0" ScaleRatioHeight="1.0"/>' \
    || fail "GUIScale not stored"
log=$(logfile)
grep -q "Saving window size: 1140x700" "$log" || fail "no Saving window size line"
last=$(grep -v '^\s*$' "$log" | tail -2 | head -1)
case "$last" in *"App Shutdown at:"*) ;; *) fail "the shutdown banner is not last: $last" ;; esac

if [ "$scenario" = settings-damaged ]; then
    [ -f "$settings/settings.properties.damaged" ] || fail "the damaged settings were not kept"
    grep -qF "SharedData: ERROR: the settings file $settings/settings.properties" "$log" || fail "no damaged settings line"
fi

echo "PASS ($scenario): main window 1140x700, single instance, closed in order, exit 0"

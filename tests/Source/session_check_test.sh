#!/usr/bin/env bash
# session-check over the session fixtures: each file's verdict, its exit status, and for good
# files a few values of the JSON it prints.
set -u
tool="$1"
fixtures="$2"
passed=0
failed=0

# check FILE STATUS TEXT...: the exit status, and each text somewhere in the output.
check() {
    local file="$1" status="$2"
    shift 2
    local output rc
    output="$("$tool" "$fixtures/$file" 2>&1)"
    rc=$?
    local ok=1
    [ "$rc" = "$status" ] || { echo "FAIL $file: exit status $rc, expected $status"; ok=0; }
    for text in "$@"; do
        case "$output" in
            *"$text"*) ;;
            *) echo "FAIL $file: no \"$text\" in:"; echo "$output" | head -c 600; echo; ok=0 ;;
        esac
    done
    if [ "$ok" = 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

check cadrin-pair.corses 0 "accepted" '"CurrentDeviceR": "137|SN-R|1.4.1"' '"family": "Cadrin"' \
      '"active_voice": 12' '"active_preset": 2' '"remote_function_button2": 3' '"LockDelayR": true'
check gavet-pair.corses 0 "accepted" '"family": "Gavet"' '"desk_filter2.frequency": 2500.0' '"remote_voice_button1": 15'
check dolvek-pair.corses 0 "accepted" '"family": "Dolvek"' '"lf_ext_frequency": 80.0' '"active_voice": 16'
check cadrin-left-only.corses 0 "accepted" '"CurrentDeviceR": "0||"' '"DeviceSettingsR": null'
check entity-loop.corses 1 "refused: ERROR: Session file " "entity-loop.corses holds a document type declaration"
check no-speakers.corses 1 "refused: Could not find metadata in session file"
check version-2.corses 1 "refused: Unsupported session file version: 2"
check bad-voice.corses 1 "refused: ERROR: Unsupported session value: active_voice=300"
check missing.corses 1 "refused: ERROR: Session file " "missing.corses could not be read"

"$tool" >/dev/null 2>&1
if [ $? = 2 ]; then passed=$((passed + 1)); else echo "FAIL: no file named should exit with 2"; failed=$((failed + 1)); fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]

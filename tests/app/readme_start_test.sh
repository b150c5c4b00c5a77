#!/usr/bin/env bash
# README's command that starts the application by hand, run as README gives it: from the
# repository root (here a folder whose build/ is this build), with a HOME of its own, on an X
# server of its own. The main window must open and close. Then a CALYRA_REGISTRY_FILE that names no readable
# file must be said so on standard error, naming the file.
#   readme_start_test.sh <README.md> <build folder> <calyra-x11>
set -u

if [ -z "${CALYRA_OWN_X_SERVER:-}" ]; then
    CALYRA_OWN_X_SERVER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$0" "$@"
fi

readme=$1 build=$2 x11=$3
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL ($case_name): $*"; sed 's/^/  application: /' "$work/err"; exit 1; }

root="$work/root"
mkdir -p "$root" "$work/home"
ln -s "$build" "$root/build"
cd "$root" || exit 1
export HOME="$work/home"
unset XDG_CONFIG_HOME CALYRA_REGISTRY_FILE

# The one command of the section's first block.
command=$(awk '/^## Running the application/ { section = 1; next }
               section && /^```/ { if (inside) exit; inside = 1; next }
               inside { print }' "$readme")
case_name="README: $command"
[ "$(printf '%s\n' "$command" | grep -c .)" = 1 ] || fail "expected one command in the block, found: $command"

wait_for_exit()
{
    for _ in $(seq 1 400); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && fail "the application did not quit"
    wait "$pid"; pid=
}

# Shown and closed as on any bare X server; the window may be made anew while it starts.
"$(dirname "$0")/bare_x_server_test.sh" "$x11" Calyra bash -c "$command" > "$work/err" 2>&1 || fail "no main window that closes"
echo "ok ($case_name)"

# Each names no readable file: the line names it (a relative one from the working directory), and
# the start-up goes on without a registry, to the "Fatal Error" box.
mkdir "$work/folder.conf"
cases=("$work/nowhere/registry.conf|$work/nowhere/registry.conf"
       "missing.conf|$root/missing.conf"
       "$work/folder.conf|$work/folder.conf")

for entry in "${cases[@]}"; do
    IFS='|' read -r given named <<< "$entry"
    case_name="CALYRA_REGISTRY_FILE=$given"
    CALYRA_REGISTRY_FILE="$given" build/bin/Calyra 2> "$work/err" & pid=$!
    read -r _ < <("$x11" wait "Fatal Error" 20000) || fail "no Fatal Error box"
    # The line is written before the box shows; the box itself is the start-up tests' matter.
    grep -F "CALYRA_REGISTRY_FILE" "$work/err" | grep -qF -- "$named" || fail "no line naming $named"
    kill "$pid"
    wait_for_exit
    echo "ok ($case_name)"
done

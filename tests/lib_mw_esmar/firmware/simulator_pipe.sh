# Sourced by the command-line firmware tests, which send speaker-sim its commands through a pipe
# they hold open on descriptor 3, and define fail().

# Sends 'quit', closes the pipe and waits up to 30 s for the process (the simulator, or the shell
# that runs it) to end; fails unless it ends, with status 0.
quit_simulator()
{
    local pid=$1

    echo quit >&3
    exec 3>&-

    for _ in $(seq 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done

    kill -0 "$pid" 2>/dev/null && fail "the simulator did not stop on 'quit'"
    wait "$pid" || fail "the simulator ended with status $?"
}

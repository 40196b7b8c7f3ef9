# Helpers for running the program in a real terminal under tmux. Each test has its own tmux
# server (a socket name of its own), started with no configuration and stopped at the end.
# Sourced by the tests with MIVOK set to the program.

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

# The tests read the screen as characters: tmux and the shell's own lengths (${#...}) count
# them only in a UTF-8 locale, whatever locale the caller has (none at all under env -i or cron).
export LC_ALL=C.UTF-8

SOCKET="mivok-test-$$-$(basename "$0" .sh)"
SERVER_PID=
WORK=$(mktemp -d)

cleanup() {
    if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "---- screen ----"
    tmux -L "$SOCKET" capture-pane -p 2>/dev/null
    echo "----------------"
    exit 1
}

# start_shell COLUMNS ROWS: a plain shell in a new terminal, with a prompt that tests can find.
# tmux hands the command to the user's login shell; `exec` makes the plain shell the pane's
# process whichever that is (dash would keep itself as its parent).
start_shell() {
    tmux -L "$SOCKET" -f /dev/null new-session -d -x "$1" -y "$2" \
        "exec env -i PATH=/usr/bin:/bin HOME=$WORK LANG=C.UTF-8 TERM=screen PS1='shell\$ ' sh" \
        || fail "tmux did not start"
    SERVER_PID=$(tmux -L "$SOCKET" display-message -p '#{pid}')
    wait_for 'shell\$' || fail "no shell prompt"
}

send() { tmux -L "$SOCKET" send-keys "$@"; }
screen_text() { tmux -L "$SOCKET" capture-pane -p; }
# The terminal row ROW (0 at the top), trailing blanks removed.
row() { screen_text | sed -n "$(($1 + 1))p" | sed 's/ *$//'; }
cursor() { tmux -L "$SOCKET" display-message -p '#{cursor_x} #{cursor_y}'; }
alternate_on() { tmux -L "$SOCKET" display-message -p '#{alternate_on}'; }

# wait_for PATTERN [TENTHS]: until a line of the screen matches the extended regex.
wait_for() {
    n=${2:-50}
    while [ "$n" -gt 0 ]; do
        if screen_text | grep -Eq -- "$1"; then return 0; fi
        sleep 0.1
        n=$((n - 1))
    done
    return 1
}

# wait_row ROW TEXT: until terminal row ROW is exactly TEXT.
wait_row() {
    n=50
    while [ "$n" -gt 0 ]; do
        if [ "$(row "$1")" = "$2" ]; then return 0; fi
        sleep 0.1
        n=$((n - 1))
    done
    return 1
}

# run_program ARGS...: the program started from the shell; its exit status is printed after it.
run_program() {
    send "'$MIVOK' $*; echo \"status=\$?\"" Enter
}

# The terminal is back to normal: the shell's screen, line editing and echo on.
check_terminal_given_back() {
    [ "$(alternate_on)" = 0 ] || fail "still on the alternate screen"
    send 'echo "flags: $(stty -a | tr " ;" "\n\n" | grep -xE -- "-?(icanon|echo|isig|icrnl)" | tr "\n" " ")"' Enter
    wait_for '^flags: .*[a-z] ' || fail "no stty output"
    settings=$(screen_text | grep '^flags: ' | tail -1)
    for flag in icanon echo isig icrnl; do
        echo "$settings " | grep -q " $flag " || fail "terminal left without $flag: $settings"
    done
}

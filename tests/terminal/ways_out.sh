#!/bin/sh
# Every way out of the program gives the terminal back: Ctrl-C (exit status 130), SIGTERM, and
# Ctrl-Z with the return by fg, which draws the screen again.
MIVOK=$1
. "$(dirname "$0")/lib.sh"

start_shell 80 25

# Ctrl-C at a prompt.
run_program
wait_row 14 "     Format of input, load =" || fail "no format prompt"
send 5,6 C-c
wait_for '^status=130$' || fail "no exit status 130 after Ctrl-C"
check_terminal_given_back
send clear Enter
wait_for '^shell\$ ?$' || fail "no shell after clear"

# Signals that end the program: the default action after the terminal is given back, so that
# the shell sees the true cause (128 + the signal). SIGSEGV stands for a crash of the program's
# own making; Ctrl-\ sends SIGQUIT; the others end a process by default too (RTMIN+3 stands for
# the real-time signals).
send 'ulimit -c 0' Enter
for sig in TERM HUP SEGV QUIT USR1 USR2 ALRM XCPU VTALRM RTMIN+3; do
    run_program
    wait_row 14 "     Format of input, load =" || fail "no format prompt (SIG$sig)"
    if [ "$sig" = QUIT ]; then
        send 'C-\'
        expected=131
    else
        shell=$(tmux -L "$SOCKET" display-message -p '#{pane_pid}')
        pid=$(pgrep -P "$shell" -x mivok) || fail "program not found"
        kill -"$sig" "$pid"
        expected=$((128 + $(kill -l "$sig")))
    fi
    wait_for "^status=$expected\$" || fail "no exit status $expected after SIG$sig"
    check_terminal_given_back
    send clear Enter
    wait_for '^shell\$ ?$' || fail "no shell after clear"
done

# Ctrl-Z: the shell comes back with a sane terminal; fg returns to the program, drawn again.
send "exec bash --norc --noprofile -i" Enter
sleep 0.5
send "PS1='bash\$ '" Enter
wait_for '^bash\$ ?$' || fail "no bash"
send "'$MIVOK'; echo \"status=\$?\"" Enter
wait_row 14 "     Format of input, load =" || fail "no format prompt (third run)"
send 5,5
wait_row 14 "     Format of input, load = 5,5" || fail "typing (third run)"
send C-z
wait_for 'Stopped' || fail "not stopped by Ctrl-Z"
[ "$(alternate_on)" = 0 ] || fail "alternate screen kept while stopped"
send "stty -a | grep -q -- '-icanon' && echo RAW || echo COOKED" Enter
wait_for '^COOKED$' || fail "terminal left raw while stopped"
send fg Enter
wait_row 14 "     Format of input, load = 5,5" || fail "not drawn again after fg"
[ "$(row 0)" = "     Progr. MIVOK for simple transmission line transformers" ] || fail "banner after fg"
send Enter
wait_row 15 "Frequency/GHz (required with Cp, Ls) =" || fail "typing after fg"
send C-d
wait_for '^Stop - Program terminated.$' || fail "no stop after Ctrl-D"
# fg reports the program's exit status.
send 'echo "after=$?"' Enter
wait_for '^after=0$' || fail "no exit status 0 after fg and Ctrl-D"
check_terminal_given_back
echo PASS

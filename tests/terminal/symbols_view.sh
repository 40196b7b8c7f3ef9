#!/bin/bash
# The graphics screen as symbols in tmux at 80 x 24 (its status line takes the 25th row): the
# header row of a result stays in sight, and the cursor stands right after what is typed.
MIVOK=$1
. "$(dirname "$0")/lib.sh"

start_shell 80 24
run_program
wait_row 14 "     Format of input, load =" || fail "no format prompt"
for answer in 5,5 1 '' 50,0 100,0; do
    send "$answer" Enter
    sleep 0.2
done
wait_for 'To +continue +hit +RET' || fail "no result screen"
[[ "$(row 0 | tr -s ' ')" == "Input R/Ohm = 50.0 X/Ohm = .0" ]] || fail "header row: $(row 0)"
[[ "$(row 3 | tr -s ' ')" == " Circuit 10 f= 1.000 GHz" ]] || fail "result header: $(row 3)"
[[ "$(row 23 | tr -s ' ')" == " To continue hit RET" ]] || fail "foot message: $(row 23)"

# On to the catalogue of the analysis; the circuit number typed at its prompt.
for answer in '' 2 1; do
    send "$answer" Enter
    sleep 0.3
done
wait_for '^Circuit +# += *$' || fail "no catalogue prompt"
send 10
wait_for '^Circuit +# += +10$' || fail "the typed number is not shown"
[ "$(cursor)" = "26 23" ] || fail "cursor at $(cursor), not right after the typed 10 (26 23)"
send C-c
wait_for '^status=130$' || fail "no exit after Ctrl-C"
check_terminal_given_back
echo PASS

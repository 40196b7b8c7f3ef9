#!/bin/bash
# The terminal sizes that matter: 80 x 24 (the xterm and tmux default) shows the 24 rows that
# hold the cursor, a smaller one says so and shows the rows around the prompt, a resize redraws.
# The graphics screen as symbols keeps its text legible in its row and near its column.
MIVOK=$1
. "$(dirname "$0")/lib.sh"

start_shell 80 24
run_program
wait_row 14 "     Format of input, load =" || fail "no format prompt"
# An answer that is no number brings the table and the prompt again: the screen scrolls and
# the prompt stands on its last row, which the 24 rows must show.
send x Enter
wait_row 23 "     Format of input, load =" || fail "prompt not on the last terminal row"
[ "$(cursor)" = "29 23" ] || fail "cursor at $(cursor)"
[ "$(row 1)" = "Choose format of input and load impedance:" ] || fail "rows above the prompt"
[ "$(row 11)" = "     Format of input, load = x" ] || fail "the rejected answer"
screen_text | grep -q 'enlarge' && fail "hint shown at 80 x 24"
send C-c
wait_for '^status=130$' || fail "no exit after Ctrl-C"
send clear Enter
# The first run's status line must be gone before the second run, or it would answer the wait for
# the second run's end while that run is still giving the terminal back.
n=50
while screen_text | grep -q '^status=130$' && [ "$n" -gt 0 ]; do sleep 0.1; n=$((n - 1)); done
[ "$n" -gt 0 ] || fail "the screen was not cleared"

tmux -L "$SOCKET" resize-window -x 60 -y 16
sleep 0.3
run_program
wait_row 15 "     Format of input, load =" || fail "prompt not at the bottom of a small terminal"
[ "$(row 0)" = "Terminal 60 x 16: enlarge it to 80 x 25" ] || fail "no hint: $(row 0)"
[ "$(row 1)" = "     Progr. MIVOK for simple transmission line transformers" ] || fail "banner"
tmux -L "$SOCKET" resize-window -x 80 -y 25
wait_row 0 "     Progr. MIVOK for simple transmission line transformers" || fail "no redraw at 80 x 25"
wait_row 14 "     Format of input, load =" || fail "prompt after resize"
screen_text | grep -q 'enlarge' && fail "hint kept after resize"

# On to the first synthesis result, drawn with symbols.
for answer in 5,5 1 '' 50,0 100,0; do
    send "$answer" Enter
    sleep 0.2
done
wait_for 'To +continue +hit +RET' || fail "no result screen"
line=$(row 6)
squeezed=$(echo "$line" | tr -s ' ')
[[ "$squeezed" == *"Zo= 70.7 Ohm" ]] || fail "'Zo= 70.7 Ohm' not legible in row 6: $line"
prefix=${line%%Zo=*}
[ "${#prefix}" -eq 50 ] || fail "Zo= at terminal column ${#prefix}, not 50 (cell 25)"
[[ "$(row 24 | tr -s ' ')" == " To continue hit RET" ]] || fail "foot message: $(row 24)"
[[ "$(row 3 | tr -s ' ')" == " Circuit 10 f= 1.000 GHz" ]] || fail "result header: $(row 3)"
send C-c
wait_for '^status=130$' || fail "no exit after Ctrl-C"
check_terminal_given_back
echo PASS

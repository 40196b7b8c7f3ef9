#!/bin/sh
# The text screen in a real terminal: the banner and the prompts where the dialogue puts them,
# typing edited by the program, and the terminal given back at the stop.
MIVOK=$1
. "$(dirname "$0")/lib.sh"

start_shell 80 25
run_program
wait_row 14 "     Format of input, load =" || fail "no format prompt on row 14"
[ "$(row 0)" = "     Progr. MIVOK for simple transmission line transformers" ] || fail "banner"
[ "$(row 2)" = "                  by Korvin Halvestad" ] || fail "banner row 2"
[ "$(row 11)" = "    6    G/mS        B/mS" ] || fail "format table"
[ "$(cursor)" = "29 14" ] || fail "cursor at $(cursor), not behind the prompt"
[ "$(alternate_on)" = 1 ] || fail "not on the alternate screen"

# Typed characters are shown at the cursor; the erase key takes the last one back; an arrow
# key does nothing.
send '5,9'
wait_row 14 "     Format of input, load = 5,9" || fail "typing not shown"
send BSpace Left Up 6
wait_row 14 "     Format of input, load = 5,6" || fail "erase or arrow keys"
send Enter
wait_row 15 "Frequency/GHz (required with Cp, Ls) =" || fail "frequency prompt"
[ "$(cursor)" = "39 15" ] || fail "cursor at $(cursor) at the frequency prompt"

# A lone Esc never swallows the key after it: neither a second later nor at once. An Esc
# followed by '[' that gets no more within its time is dropped, and the digits after it count.
send Escape
sleep 1
send 12
wait_row 15 "Frequency/GHz (required with Cp, Ls) = 12" || fail "Esc, a second, 12: $(row 15)"
send C-u
send Escape 12
wait_row 15 "Frequency/GHz (required with Cp, Ls) = 12" || fail "Esc at once followed by 12: $(row 15)"
send C-u
send -l "$(printf '\033[')"
sleep 0.5
send 34
wait_row 15 "Frequency/GHz (required with Cp, Ls) = 34" || fail "Esc [, then 34: $(row 15)"
send C-u
# UTF-8 typed: one '?' a character, one erase takes it back.
send -l 'é5'
wait_row 15 "Frequency/GHz (required with Cp, Ls) = ?5" || fail "UTF-8 shown as $(row 15)"
send BSpace BSpace
wait_row 15 "Frequency/GHz (required with Cp, Ls) =" || fail "erasing UTF-8 left $(row 15)"
[ "$(cursor)" = "39 15" ] || fail "cursor at $(cursor) after erasing UTF-8"

# What the user types never acts on the terminal: an escape sequence typed as text shows as '?'.
send -l "$(printf '\033[2J')"
sleep 0.3
[ "$(row 0)" = "     Progr. MIVOK for simple transmission line transformers" ] || fail "typing cleared the screen"
# That answer is no number: on to the choice, as the dialogue does.
send Enter
wait_row 17 "     or analysis of a given transformer (1) ?       =" || fail "choice prompt"

# Ctrl-D at an empty line: the stop, exit status 0, the end in sight on the normal screen.
send C-d
wait_for '^status=0$' || fail "no exit status 0 after Ctrl-D"
screen_text | grep -qx 'Stop - Program terminated.' || fail "stop line not shown after the run"
check_terminal_given_back

# The teletype stream on the same terminal: the terminal echoes the answer, so the program does
# not write it a second time.
send clear Enter
run_program --teletype
wait_for 'Format of input, load = *$' || fail "no teletype prompt"
send '5,5' Enter
wait_for '^Frequency/GHz' || fail "no frequency prompt in the teletype stream"
[ "$(screen_text | grep -c '5,5')" = 1 ] || fail "the answer is not shown exactly once"
screen_text | grep -q 'Format of input, load = 5,5$' || fail "the answer is not behind its prompt"
send C-d
wait_for '^status=0$' || fail "no exit status 0 after Ctrl-D in the teletype stream"
echo PASS

#!/bin/bash
# `--plot -` in real terminals: under tmux, which does not show sixel, the pictures come as
# braille symbols below the table and the terminal's settings are given back; in xterm emulating
# a VT340 (under Xvfb), which says it shows sixel, they come as sixel images.
MIVOK=$1
source "$(dirname "$0")/../terminal/lib.sh"

start_shell 100 60
run_program design --load 100 --freq 1GHz --circuits 10 --plot -
wait_for '^status=[0-9]+$' 100 || fail "the program did not end"
wait_for '^status=0$' 1 || fail "the program failed"
screen_text | grep -q '^10  *-  *70.7107  *90 ' || fail "no table row above the picture"
screen_text | grep -qx 'c10' || fail "no title line for the picture"
# Rows of braille symbols (U+2800..U+28FF, UTF-8 E2 A0..A3 xx) below the title.
braille=$(screen_text | LC_ALL=C grep -c $'\xe2[\xa0-\xa3]')
[ "$braille" -ge 15 ] || fail "$braille rows of braille symbols, expected a picture of 25"
check_terminal_given_back
echo "tmux: the picture in $braille rows of braille symbols"

for tool in Xvfb xterm script; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: the sixel part skipped"; exit 0; }
done
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null; cleanup' EXIT
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n 1 "$WORK/display")"
# script(1) keeps what the program sent to the terminal.
timeout 60 xterm -ti vt340 -geometry 100x40+0+0 -e script -q -e \
    -c "TERM=xterm '$MIVOK' design --load 100 --freq 1GHz --circuits 10,21 --plot -" \
    "$WORK/typescript"
images=$(grep -ac $'\eP' "$WORK/typescript")
ends=$(grep -ac $'\e\\\\' "$WORK/typescript")
[ "$images" -eq 3 ] || fail "$images sixel images in xterm, expected 3 (one per design)"
[ "$ends" -ge 3 ] || fail "sixel images without their end"
grep -aq 'c21-shorted' "$WORK/typescript" || fail "no title of the third design"
echo "xterm (VT340): $images sixel images"

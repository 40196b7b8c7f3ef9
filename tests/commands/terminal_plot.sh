#!/bin/bash
# `--plot -` in real terminals. Under tmux, which does not show sixel, each picture comes as
# braille symbols in colour on black, its caption (title, legend, band figures) as text lines
# under it, picture and caption within the window, and the terminal's settings are given back;
# under NO_COLOR the symbols come without colour. In xterm emulating a VT340 (under Xvfb), which
# says it shows sixel, each picture (two here) is a sixel image as wide as the 80 x 25 window of 6 x 13
# cells (480 x 325 pixels) and low enough for its caption below it; the photograph of that
# window is kept in photos/ in the test's working directory.
MIVOK=$1
source "$(dirname "$0")/../terminal/lib.sh"

ARGS="design --load 100 --freq 1GHz --sweep 0.5GHz:1.5GHz --circuits 21"
start_shell 80 25
run_program "$ARGS --plot -"
wait_for '^status=[0-9]+$' 100 || fail "the program did not end"
wait_for '^status=0$' 1 || fail "the program failed"
for line in '^c21-shorted +Zo 70.7107 Ohm, bo 90 deg' '^o load at f0  o desired input Zd' \
    '^VSWR <= 2: 0.833 to 1.167 GHz, 33.3 % of f0$' '^VSWR <= 1.5: 0.904 to 1.096 GHz'; do
    screen_text | grep -Eq -- "$line" || fail "no caption line $line"
done
# The picture: rows of braille symbols (UTF-8 E2 A0..A3 xx) above the caption, all on the screen.
braille=$(screen_text | LC_ALL=C grep -c $'\xe2[\xa0-\xa3]')
[ "$braille" -ge 10 ] || fail "$braille rows of braille symbols"
title_row=$(screen_text | grep -n '^c21-shorted' | cut -d: -f1)
last_braille=$(screen_text | LC_ALL=C grep -n $'\xe2[\xa0-\xa3]' | tail -1 | cut -d: -f1)
[ "$last_braille" -lt "$title_row" ] || fail "braille rows below the caption"
# In colour: the symbols' rows carry terminal colours (foreground 30..37 or 90..97) on black
# (tmux writes the background once, where it begins, and its end where the caption begins).
capture=$(tmux -L "$SOCKET" capture-pane -p -e)
coloured=$(LC_ALL=C grep $'\xe2[\xa0-\xa3]' <<<"$capture" | grep -c $'\e\\[\\(3[1-7]\\|9[0-7]\\)m')
[ "$coloured" -ge 10 ] || fail "$coloured braille rows in colour"
LC_ALL=C grep -m 1 $'\xe2[\xa0-\xa3]' <<<"$capture" | grep -q $'\e\\[40m' ||
    fail "the picture is not on black"
LC_ALL=C grep $'\xe2[\xa0-\xa3]' <<<"$capture" | grep -q $'\e\\[\\(0\\|49\\)\\?m' &&
    fail "the black background ends inside the picture"
colours=$(grep -o $'\e\\[\\(3[1-7]\\|9[0-7]\\)m' <<<"$capture" | sort -u | wc -l)
[ "$colours" -ge 4 ] || fail "$colours colours in the braille picture"
check_terminal_given_back
echo "tmux: the picture in $braille rows of braille symbols, $colours colours on black"

send 'clear' Enter
send "NO_COLOR=1 '$MIVOK' $ARGS --plot -; echo \"status=\$?\"" Enter
wait_for '^status=0$' 100 || fail "the program failed under NO_COLOR"
tmux -L "$SOCKET" capture-pane -p -e | LC_ALL=C grep $'\xe2[\xa0-\xa3]' | grep -q $'\e\\[[0-9;]*[34][0-7]m' &&
    fail "colours in the braille picture under NO_COLOR"
screen_text | grep -q '^VSWR <= 2: ' || fail "no band figures under NO_COLOR"
echo "tmux, NO_COLOR: braille without colour"

for tool in Xvfb xterm script xwininfo /usr/bin/import /usr/bin/convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: the sixel part skipped"; exit 0; }
done
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null; cleanup' EXIT
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n 1 "$WORK/display")"
# script(1) keeps what the program sent to the terminal; the window stays up to be photographed.
TITLE="mivok-plot-$$"
LANG=C.UTF-8 xterm -ti vt340 -geometry 80x25+0+0 -b 2 -fn fixed -T "$TITLE" -e script -q -e \
    -c "TERM=xterm '$MIVOK' $ARGS --plot -; echo \$? >'$WORK/status'; while [ ! -f '$WORK/shot' ]; do sleep 0.1; done" "$WORK/typescript" &
XTERM_PID=$!
for _ in $(seq 100); do [ -s "$WORK/status" ] && break; sleep 0.1; done
[ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] || fail "the program failed in xterm"
sleep 1
PHOTOS="$PWD/photos"
mkdir -p "$PHOTOS"
import -window "$(xwininfo -name "$TITLE" | awk '/Window id/{print $4}')" "$PHOTOS/plot-sixel-80x25.png" ||
    fail "no photograph"
touch "$WORK/shot"
wait "$XTERM_PID" 2>/dev/null  # script writes the rest of its typescript as it ends
images=$(grep -ao $'\eP' "$WORK/typescript" | wc -l)
[ "$images" -eq 2 ] || fail "$images sixel images in xterm, expected 2 (c21-open, c21-shorted)"
[ "$(grep -ao $'\e\\\\' "$WORK/typescript" | wc -l)" -ge 2 ] || fail "sixel images without their end"
size=$(grep -ao $'\eP0;1;0q"1;1;[0-9]*;[0-9]*' "$WORK/typescript" | tail -n 1 | sed 's/.*"1;1;//')
IFS=';' read -r width height <<<"$size"
# 480 x 325 pixels of 80 x 25 cells: the picture spans the width, its caption of 8 rows and the
# row after it below it.
[ "$width" = 480 ] || fail "a sixel image $width pixels wide in a window of 480"
[ "$height" = $(((25 - 8 - 1) * 13)) ] || fail "a sixel image $height pixels high"
for line in 'c21-shorted   Zo 70.7107 Ohm' 'VSWR <= 2: 0.833 to 1.167 GHz, 33.3 % of f0'; do
    grep -aqF -- "$line" "$WORK/typescript" || fail "no caption line $line in xterm"
done
# In the photograph (the picture 2 pixels in from the border): the panel's frame near the right
# edge is there (the picture is not cut), and a dark grid and the colours of the marks are lit.
colours=$(/usr/bin/convert "$PHOTOS/plot-sixel-80x25.png" -crop "${width}x${height}+2+2" +repage \
    -unique-colors -format '%w' info:)
[ "$colours" -ge 8 ] && [ "$colours" -le 16 ] || fail "$colours colours in the sixel picture, not 8 to 16"
right=$(/usr/bin/convert "$PHOTOS/plot-sixel-80x25.png" -crop "40x${height}+442+2" +repage \
    -fuzz 10% -fill black -opaque black -format '%[fx:int(mean*w*h*3+0.5)]' info:)
[ "$right" -gt 0 ] || fail "nothing drawn at the right edge of the picture"
echo "xterm (VT340): a sixel image of ${width}x${height} in $colours colours; photograph $PHOTOS/plot-sixel-80x25.png"

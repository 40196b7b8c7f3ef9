#!/bin/bash
# The graphics screen on a real screen: xterm emulating a VT340 (sixel) under Xvfb. Answers are
# typed as keys; the synthesis result drawn by the program is photographed and compared with the
# PNG snapshot that --screens wrote for the same wait: they must agree pixel for pixel.
MIVOK=$1
for tool in Xvfb xterm xdotool xwininfo /usr/bin/import /usr/bin/compare /usr/bin/convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done

WORK=$(mktemp -d)
XVFB_PID=
XTERM_PID=
cleanup() {
    [ -n "$XTERM_PID" ] && kill "$XTERM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Xvfb picks a free display and tells its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n 1 "$WORK/display")"

TITLE="mivok-sixel-$$"
SHOTS="$WORK/shots"
xterm -ti vt340 -b 0 -geometry 80x25+0+0 -fn fixed -T "$TITLE" \
    -e sh -c '"$1" --screens "$2"; echo $? >"$3"' sh "$MIVOK" "$SHOTS" "$WORK/status" &
XTERM_PID=$!

# wait_shot N: until the program has saved snapshot N, that is, waits for answer N.
wait_shot() {
    for _ in $(seq 100); do
        [ -f "$SHOTS/$(printf %04d "$1").txt" ] && return 0
        sleep 0.1
    done
    return 1
}
wait_shot 1 || fail "the program did not start"
WINDOW=$(xwininfo -name "$TITLE" | awk '/Window id/{print $4}')
[ -n "$WINDOW" ] || fail "no xterm window"

answer() {
    [ -n "$1" ] && xdotool windowfocus --sync "$WINDOW" type --delay 20 "$1"
    xdotool windowfocus --sync "$WINDOW" key Return
}

# shows N: the window's top left agrees with snapshot N (fuzz: 33% of 255 renders as 84 or 85).
shows() {
    import -window "$WINDOW" "$WORK/window.png" || fail "no screenshot"
    /usr/bin/convert "$WORK/window.png" -crop 320x200+0+0 +repage "$WORK/top-left.png"
    differ=$(/usr/bin/compare -metric AE -fuzz 2% "$WORK/top-left.png" \
             "$SHOTS/$(printf %04d "$1").png" null: 2>&1)
    echo "$differ"
}

n=1
for a in 5,5 1 '' 50,0 100,0; do
    answer "$a"
    n=$((n + 1))
    wait_shot $n || fail "no wait for answer $n after '$a'"
done
grep -q 'Zo= 70.7 Ohm' "$SHOTS/0006.txt" || fail "snapshot 6 is not the circuit 10 result"
# The frame follows the snapshot: give the terminal a moment to draw it.
for _ in $(seq 20); do [ "$(shows 6)" = 0 ] && break; sleep 0.25; done
[ "$(shows 6)" = 0 ] || fail "the screen differs from snapshot 6 in $(shows 6) pixels"
# The check can fail: the text screen before it is another picture.
[ "$(shows 5)" != 0 ] || fail "the screenshot matches a different screen too"

# A typed character is drawn on the graphics screen too, so the image is sent again (here the
# answer stands behind the 39-column foot message: the echo wraps and the screen scrolls up).
xdotool windowfocus --sync "$WINDOW" type "7"
for _ in $(seq 20); do [ "$(shows 6)" != 0 ] && break; sleep 0.25; done
[ "$(shows 6)" != 0 ] || fail "typing did not change the picture"
xdotool windowfocus --sync "$WINDOW" key BackSpace

# Ctrl-D at the prompt ends the run with the stop.
xdotool windowfocus --sync "$WINDOW" key ctrl+d
for _ in $(seq 50); do [ -s "$WORK/status" ] && break; sleep 0.1; done
[ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$WORK/status" 2>/dev/null)"
echo PASS

#!/bin/bash
# The graphics screen on a real screen: xterm emulating a VT340 (sixel) under Xvfb. Answers are
# typed as keys; the synthesis result drawn by the program is photographed and compared with the
# PNG snapshot that --screens wrote for the same wait: they must agree pixel for pixel, once the
# text cursor the picture carries is drawn into the snapshot too. Then: a typed character is sent
# as a small update that leaves the picture in place and equals a full frame; the image grows
# when the window does; a plain VT340 (no cell size reply) sends small updates too, and paints a
# white window black around the picture; and a plain xterm with a white background shows the
# graphics screen's text on black (those photographs are kept in photos/ beside the test's
# working directory).
MIVOK=$1
for tool in Xvfb xterm xdotool xwininfo /usr/bin/import /usr/bin/compare /usr/bin/convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done

WORK=$(mktemp -d)
PHOTOS="$PWD/photos"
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
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n 1 "$WORK/display")"

# start_xterm NAME XTERM-OPTIONS...: the program in a new xterm, snapshots in $WORK/NAME.
start_xterm() {
    local name=$1
    shift
    TITLE="mivok-$name-$$"
    SHOTS="$WORK/$name"
    rm -f "$WORK/status"
    xterm "$@" -b 0 -fn fixed -T "$TITLE" \
        -e sh -c '"$1" --screens "$2" $4; echo $? >"$3"' sh "$MIVOK" "$SHOTS" "$WORK/status" "${MIVOK_ARGS:-}" &
    XTERM_PID=$!
    wait_shot 1 || fail "the program did not start in $name"
    WINDOW=$(xwininfo -name "$TITLE" | awk '/Window id/{print $4}')
    [ -n "$WINDOW" ] || fail "no xterm window"
}

stop_xterm() {
    xdotool windowfocus --sync "$WINDOW" key ctrl+d
    for _ in $(seq 50); do [ -s "$WORK/status" ] && break; sleep 0.1; done
    [ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$WORK/status" 2>/dev/null)"
    wait "$XTERM_PID" 2>/dev/null
    XTERM_PID=
}

# wait_shot N: until the program has saved snapshot N, that is, waits for answer N.
wait_shot() {
    for _ in $(seq 100); do
        [ -f "$SHOTS/$(printf %04d "$1").txt" ] && return 0
        sleep 0.1
    done
    return 1
}

answer() {
    [ -n "$1" ] && xdotool windowfocus --sync "$WINDOW" type --delay 20 "$1"
    xdotool windowfocus --sync "$WINDOW" key Return
}

# To the circuit 10 result of the README's session: snapshot 6, the cursor behind its foot
# message in the last cell of the bottom row.
to_the_first_result() {
    n=1
    for a in 5,5 1 '' 50,0 100,0; do
        answer "$a"
        n=$((n + 1))
        wait_shot $n || fail "no wait for answer $n after '$a'"
    done
    grep -q 'Zo= 70.7 Ohm' "$SHOTS/0006.txt" || fail "snapshot 6 is not the circuit 10 result"
}

photograph() { import -window "$WINDOW" "$1" || fail "no screenshot"; }

# differs PHOTO EXPECTED WIDTHxHEIGHT: how many pixels of the photograph's top left differ
# (fuzz: 33% of 255 renders as 84 or 85).
differs() {
    /usr/bin/convert "$1" -crop "$3+0+0" +repage "$WORK/crop.png"
    /usr/bin/compare -metric AE -fuzz 2% "$WORK/crop.png" "$2" null: 2>&1
}

# with_cursor SNAPSHOT SCALE OUT: the snapshot with the graphics screen's cursor (the bottom two
# pixel rows of the last cell of the bottom row) drawn in, enlarged by SCALE.
with_cursor() {
    /usr/bin/convert "$1" -fill white -draw "rectangle 312,198 319,199" -scale "$(($2 * 100))%" "$3"
}

# until_shows PHOTO-TEST: retries a check a few times while the terminal catches up.
until_true() {
    for _ in $(seq 20); do eval "$1" && return 0; sleep 0.25; done
    return 1
}

# ---- xterm as a VT340 that states its cell size: full frame, updates, resize ------------------
start_xterm sixel -ti vt340 -geometry 80x25+0+0 -xrm 'XTerm*allowWindowOps: true'
to_the_first_result
with_cursor "$SHOTS/0006.png" 1 "$WORK/expected.png"
until_true '[ "$(photograph "$WORK/w.png"; differs "$WORK/w.png" "$WORK/expected.png" 320x200)" = 0 ]' ||
    fail "the screen differs from snapshot 6 in $(differs "$WORK/w.png" "$WORK/expected.png" 320x200) pixels"
# The check can fail: the text screen before it is another picture.
with_cursor "$SHOTS/0005.png" 1 "$WORK/other.png"
[ "$(differs "$WORK/w.png" "$SHOTS/0005.png" 320x200)" != 0 ] || fail "the screenshot matches a different screen too"

# check_typing: a typed character at the foot message: the picture stays where it is (rows 0 to
# 191 as in the snapshot), the character is shown, and the update equals a full frame (Ctrl-L).
# With LOG set (xterm's log of what the program wrote), the bytes of the key and of the erase
# that follows are in TYPED_BYTES and ERASED_BYTES.
log_size() { if [ -n "${LOG:-}" ]; then stat -c %s "$LOG"; else echo 0; fi; }
# settled: until the log stops growing (xterm writes it in pieces).
settled() {
    local last=-1 now
    for _ in $(seq 20); do
        now=$(log_size)
        [ "$now" = "$last" ] && { echo "$now"; return; }
        last=$now
        sleep 0.25
    done
    echo "$now"
}
check_typing() {
    local before after
    before=$(settled)
    xdotool windowfocus --sync "$WINDOW" type "7"
    until_true '[ "$(photograph "$WORK/typed.png"; differs "$WORK/typed.png" "$WORK/expected.png" 320x200)" != 0 ]' ||
        fail "$1: typing did not change the picture"
    after=$(settled)
    TYPED_BYTES=$((after - before))
    /usr/bin/convert "$SHOTS/0006.png" -crop 320x192+0+0 +repage "$WORK/top.png"
    [ "$(differs "$WORK/typed.png" "$WORK/top.png" 320x192)" = 0 ] || fail "$1: typing moved the picture"
    xdotool windowfocus --sync "$WINDOW" key ctrl+l
    sleep 1
    photograph "$WORK/redrawn.png"
    /usr/bin/convert "$WORK/redrawn.png" -crop 320x200+0+0 +repage "$WORK/redrawn-top.png"
    [ "$(differs "$WORK/typed.png" "$WORK/redrawn-top.png" 320x200)" = 0 ] ||
        fail "$1: the updated picture differs from a full frame in $(differs "$WORK/typed.png" "$WORK/redrawn-top.png" 320x200) pixels"
    before=$(settled)
    xdotool windowfocus --sync "$WINDOW" key BackSpace
    until_true '[ "$(photograph "$WORK/erased.png"; differs "$WORK/erased.png" "$WORK/expected.png" 320x200)" = 0 ]' ||
        fail "$1: the erase did not bring the picture back"
    after=$(settled)
    ERASED_BYTES=$((after - before))
}
check_typing "xterm with allowWindowOps"

# The window grows to 200 x 60 cells of 6 x 13 pixels: the image is drawn again at scale 3.
xdotool windowsize --sync "$WINDOW" 1200 780
with_cursor "$SHOTS/0006.png" 3 "$WORK/expected3.png"
until_true '[ "$(photograph "$WORK/big.png"; differs "$WORK/big.png" "$WORK/expected3.png" 960x600)" = 0 ]' ||
    fail "a 200 x 60 xterm does not show the screen at 960 x 600: $(differs "$WORK/big.png" "$WORK/expected3.png" 960x600) pixels differ"
stop_xterm

# ---- a plain VT340 xterm, which does not answer CSI 16 t, and the same with sixel forced -------
# The window's size in pixels gives the cell: a typed key is sent as a small update there too.
# The window is white: while the picture is up, the whole window is black around it.
for forced in "" "--graphics=sixel"; do
    LOG="$WORK/xterm-$RANDOM.log"
    MIVOK_ARGS=$forced start_xterm "plain${forced:+-forced}" -ti vt340 -geometry 80x25+0+0 \
        -bg white -fg black -l -lf "$LOG"
    to_the_first_result
    until_true '[ "$(photograph "$WORK/w.png"; differs "$WORK/w.png" "$WORK/expected.png" 320x200)" = 0 ]' ||
        fail "plain vt340 $forced: the screen differs from snapshot 6"
    # Everything beside and below the 320 x 200 picture in the 484 x 329 window: black.
    for area in 164x329+320+0 320x129+0+200; do
        lit=$(/usr/bin/convert "$WORK/w.png" -crop "$area" +repage -fuzz 2% -fill black -opaque black \
            -format '%[fx:int(mean*w*h+0.5)]' info:)
        [ "$lit" = 0 ] || fail "plain vt340 $forced on white: the window around the picture is not black ($area)"
    done
    [ -z "$forced" ] && mkdir -p "$PHOTOS" && cp "$WORK/w.png" "$PHOTOS/sixel-light-background.png"
    check_typing "plain vt340 $forced"
    echo "plain vt340 ${forced:-(asked)}: $TYPED_BYTES bytes for a typed key, $ERASED_BYTES for its erase"
    [ "$TYPED_BYTES" -gt 0 ] && [ "$TYPED_BYTES" -le 300 ] && [ "$ERASED_BYTES" -le 300 ] ||
        fail "plain vt340 $forced: $TYPED_BYTES and $ERASED_BYTES bytes a key, not 1 to 300"
    stop_xterm
    LOG=
done

# ---- a plain xterm (no sixel: the symbols view) with a white background -----------------------
start_xterm light -geometry 80x25+0+0 -bg white -fg black
to_the_first_result
sleep 1
mkdir -p "$PHOTOS"
photograph "$PHOTOS/light-background.png"
# The header row of the graphics screen (the top 13 pixel rows of 80 cells of 6 pixels): black
# behind it, and white letters on the black.
counts=$(/usr/bin/convert "$PHOTOS/light-background.png" -crop 480x13+0+0 +repage -depth 8 txt:- |
    awk 'NR > 1 { if ($3 ~ /#000000/) b++; else if ($3 ~ /#FFFFFF/) w++ } END { print b + 0, w + 0 }')
read -r black white <<<"$counts"
[ "$black" -gt 3000 ] || fail "the header row is not on black ($black black pixels of 6240)"
[ "$white" -gt 100 ] || fail "no white letters in the header row ($white white pixels)"
stop_xterm
echo "PASS (light background: $PHOTOS/light-background.png, $PHOTOS/sixel-light-background.png)"

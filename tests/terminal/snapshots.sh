#!/bin/bash
# Snapshot folders handled safely, the whole program behind a pipe: a symbolic link planted in
# the folder is not followed, a second run into the same folder is refused unless told to
# replace the earlier snapshots (then exactly the files its manifest lists go), and a full disk (a
# tmpfs of 64 KB: mounted here as root, or in a user and mount namespace of its own otherwise)
# ends the snapshots with one message and exit status 1.
MIVOK=$1
fail() { echo "FAIL: $*"; exit 1; }
session() { printf '5,5\n1\n\n50,0\n100,0\n'; }

# A full disk: a tmpfs of 64 KB on the folder SMALL takes a few pairs at scale 4, then no more.
# Run where the tmpfs is mounted; its own mount namespace unmounts it when it ends.
full_disk() {
    local small=$1 out=$2 err=$3
    session | "$MIVOK" --screens "$small" --scale 4 >"$out" 2>"$err"
    status=$?
    [ "$status" -eq 1 ] || fail "full disk: exit status $status, not 1"
    [ "$(wc -l <"$err")" -eq 1 ] || fail "full disk: not one message: $(cat "$err")"
    grep -q '^mivok: --screens: the last [0-9][0-9]* screens were not saved: .*No space left on device$' "$err" ||
        fail "full disk message: $(cat "$err")"
    tail -n 1 "$out" | grep -qx 'Stop - Program terminated.' || fail "the dialogue did not go on to the stop"
    lost=$(sed 's/.*the last \([0-9]*\) screens.*/\1/' "$err")
    pairs=$(ls "$small" | grep -c '\.txt$')
    [ $((pairs + lost)) -eq 6 ] || fail "$pairs saved and $lost lost, not the 6 waits of the session"
    [ "$(ls "$small" | grep -c '\.png$')" -eq "$pairs" ] || fail "a picture without its text on the full disk"
    [ "$(ls -A "$small" | grep '^\.mivok' | grep -vc '^\.mivok-screens$')" -eq 0 ] || fail "temporary files left on the full disk"
}
# Called again as `snapshots.sh MIVOK --full-disk WORK` inside a new user and mount namespace.
if [ "${2:-}" = --full-disk ]; then
    mount -t tmpfs -o size=64k tmpfs "$3/small" || fail "no tmpfs in the new mount namespace"
    full_disk "$3/small" "$3/out" "$3/err"
    umount "$3/small"
    exit 0
fi

WORK=$(mktemp -d)
MOUNTED=
cleanup() {
    [ -n "$MOUNTED" ] && umount "$MOUNTED"
    rm -rf "$WORK"
}
trap cleanup EXIT

# A link planted under the name of the first snapshot: the folder holds a snapshot name, so the
# run is refused; told to replace the earlier run's files, it is refused too, as no run listed
# that one. Either way the link and its target are untouched. Once it is gone, a run writes its
# six pairs and its manifest.
mkdir "$WORK/shots"
echo "keep me" >"$WORK/precious"
ln -s "$WORK/precious" "$WORK/shots/0001.png"
session | "$MIVOK" --screens "$WORK/shots" >/dev/null 2>"$WORK/err"
[ $? -eq 2 ] || fail "run with a planted link: exit status not 2"
session | "$MIVOK" --screens "$WORK/shots" --screens-overwrite >"$WORK/out" 2>"$WORK/err"
[ $? -eq 2 ] || fail "overwrite without a manifest: exit status not 2"
[ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "overwrite without a manifest: $(cat "$WORK/err")"
grep -q '(0001\.png)' "$WORK/err" || fail "the refusal does not name the file: $(cat "$WORK/err")"
[ -s "$WORK/out" ] && fail "the dialogue started despite the unlisted file"
[ "$(cat "$WORK/precious")" = "keep me" ] || fail "the link's target was written"
[ -L "$WORK/shots/0001.png" ] || fail "the link was removed"
rm "$WORK/shots/0001.png"
session | "$MIVOK" --screens "$WORK/shots" >/dev/null 2>"$WORK/err" ||
    fail "run into the emptied folder: status $? $(cat "$WORK/err")"
[ "$(head -c 4 "$WORK/shots/0001.png" | tail -c 3)" = PNG ] || fail "0001.png is no PNG"
saved=$(ls "$WORK/shots" | grep -c '\.png$')
[ "$saved" -eq 6 ] || fail "$saved pictures, not 6"
[ "$saved" -eq "$(ls "$WORK/shots" | grep -c '\.txt$')" ] || fail "pictures without their text"
[ "$(ls -A "$WORK/shots" | grep -vc '^\([0-9]\{4\}\.\(png\|txt\)\|\.mivok-screens\)$')" = 0 ] || fail "other files left: $(ls -A "$WORK/shots")"
[ "$(grep -c '^[0-9]\{4\}\.\(png\|txt\)$' "$WORK/shots/.mivok-screens")" -eq 12 ] ||
    fail "the manifest does not list the 12 files: $(cat "$WORK/shots/.mivok-screens")"
# The palette pictures decode with ImageMagick too: the text screen and a graphics screen.
if [ -x /usr/bin/identify ]; then
    /usr/bin/identify "$WORK/shots/0001.png" | grep -q ' PNG 640x200 ' || fail "ImageMagick: $(/usr/bin/identify "$WORK/shots/0001.png" 2>&1)"
    /usr/bin/identify "$WORK/shots/0006.png" | grep -q ' PNG 320x200 ' || fail "ImageMagick: $(/usr/bin/identify "$WORK/shots/0006.png" 2>&1)"
fi

# A second run into the same folder: refused, one line, status 2, nothing changed.
before=$(ls -l --time-style=+%s.%N "$WORK/shots" | md5sum)
session | "$MIVOK" --screens "$WORK/shots" >"$WORK/out" 2>"$WORK/err"
[ $? -eq 2 ] || fail "second run: exit status not 2"
[ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "second run: $(cat "$WORK/err")"
grep -q -- '--screens-overwrite' "$WORK/err" || fail "the refusal does not name the way out: $(cat "$WORK/err")"
[ -s "$WORK/out" ] && fail "the dialogue started despite the earlier snapshots"
[ "$(ls -l --time-style=+%s.%N "$WORK/shots" | md5sum)" = "$before" ] || fail "the refused run changed the folder"

# With --screens-overwrite: exactly the earlier run's files go, and the other files are
# untouched, a planted 0099.txt too, which is counted.
echo notes >"$WORK/shots/notes.txt"
echo MINE >"$WORK/shots/0099.txt"
printf '1\n' | "$MIVOK" --screens "$WORK/shots" --screens-overwrite >/dev/null 2>"$WORK/err" ||
    fail "overwrite: status $? $(cat "$WORK/err")"
[ "$(ls "$WORK/shots" | tr '\n' ' ')" = "0001.png 0001.txt 0002.png 0002.txt 0099.txt notes.txt " ] ||
    fail "overwrite left: $(ls "$WORK/shots" | tr '\n' ' ')"
[ "$(cat "$WORK/shots/notes.txt")" = notes ] || fail "overwrite touched another file"
[ "$(cat "$WORK/shots/0099.txt")" = MINE ] || fail "overwrite touched the planted 0099.txt"
[ "$(cat "$WORK/err")" = "mivok: --screens: kept 1 snapshot-like file in $WORK/shots that the earlier run did not write (0099.txt)" ] ||
    fail "overwrite report: $(cat "$WORK/err")"

# The full disk, as root on a tmpfs mounted here; for other users in a user and mount namespace
# of their own (unshare -rm), where the tmpfs is as real.
mkdir "$WORK/small"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k tmpfs "$WORK/small" 2>"$WORK/mount.err"; then
    MOUNTED="$WORK/small"
    full_disk "$WORK/small" "$WORK/out" "$WORK/err"
elif unshare -rm true 2>"$WORK/mount.err"; then
    unshare -rm bash "$0" "$MIVOK" --full-disk "$WORK" || exit 1
else
    echo "SKIP: neither a tmpfs nor a user namespace here ($(cat "$WORK/mount.err")): the whole program did not meet a full disk (Snapshots.FullDiskKeepsWholePairsAndNoTemporaries checks the writer through its fault seam)"
    exit 77
fi
echo PASS

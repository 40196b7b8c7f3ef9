#!/bin/sh
# The program as a command: --help, --version, usage errors and their exit statuses, snapshot
# folders that cannot be used, and the plain stream behind pipes (no escape sequences at all).
MIVOK=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$MIVOK" --help >"$WORK/out" 2>"$WORK/err" || fail "--help exit status $?"
grep -q '^Usage: mivok' "$WORK/out" || fail "--help text"
[ -s "$WORK/err" ] && fail "--help wrote to standard error"
"$MIVOK" --version >"$WORK/out" || fail "--version exit status $?"
grep -qx 'mivok [0-9][0-9.]*' "$WORK/out" || fail "--version text: $(cat "$WORK/out")"

for bad in --bogus "--graphics=kitty" "--scale=0" "--screens" extra; do
    "$MIVOK" $bad </dev/null >"$WORK/out" 2>"$WORK/err"
    status=$?
    [ "$status" -eq 2 ] || fail "$bad: exit status $status, not 2"
    [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "$bad: not one line on standard error"
    grep -q '^mivok: ' "$WORK/err" || fail "$bad: $(cat "$WORK/err")"
    [ -s "$WORK/out" ] && fail "$bad: wrote to standard output"
done

# A snapshot folder that cannot be made: found out before the dialogue starts.
: >"$WORK/file"
printf '5,5\n' | "$MIVOK" --screens "$WORK/file/sub" >"$WORK/out" 2>"$WORK/err"
[ $? -eq 2 ] || fail "unusable --screens folder: exit status not 2"
[ -s "$WORK/out" ] && fail "the dialogue started despite the unusable folder"
[ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "unusable folder: $(cat "$WORK/err")"

# Behind pipes: the dialogue's text only, whatever TERM says; the end of input is the stop.
printf '5,5\r\n1\n' | TERM=xterm "$MIVOK" --screens "$WORK/shots" >"$WORK/out" 2>"$WORK/err"
[ $? -eq 0 ] || fail "piped run: exit status not 0"
LC_ALL=C grep -q "$(printf '\033')" "$WORK/out" && fail "escape sequences behind a pipe"
grep -qx '     Format of input, load = 5,5' "$WORK/out" || fail "echoed answer"
tail -n 1 "$WORK/out" | grep -qx 'Stop - Program terminated.' || fail "stop line last"
[ -f "$WORK/shots/0001.png" ] && [ -f "$WORK/shots/0001.txt" ] || fail "no snapshots"

# Output nobody reads: the run ends instead of waiting.
yes 5,5 | head -n 1000 | "$MIVOK" >/dev/full 2>"$WORK/err"
[ $? -eq 1 ] || fail "unwritable output: exit status not 1"
grep -q 'cannot write' "$WORK/err" || fail "unwritable output: $(cat "$WORK/err")"
echo PASS

#!/usr/bin/env bash
# The real translator in a window under Xvfb, worked with the keyboard as a person does: a listing
# name typed in lower case, then in further runs "*", a missing name and an empty answer. Checks
# the output files, the closing prompt and the exit, and keeps a screenshot of each screen in
# $SCREENS (when xwd is installed).
#   e2e_translator.sh TRANSLATOR DATA_DIR SCREENS
set -euo pipefail

translator="$1"
data="$2"
screens="$3"
title="P101 TO QBASIC TRANSLATOR for KUMBRA"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export ALSOFT_DRIVERS=null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$screens"
cp "$data/p101.tbl" "$data/p101lib.001" "$data/p101lib.002" "$work/"
cd "$work"
printf 'A/\x18\r\nR+\r\nR/x\r\nD\x18\r\nB\x18\r\n#INPUT\r\nQ\r\nB\x04\r\n' >PROG.TXT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to 60 s for a condition.
wait_for() {
  for _ in $(seq 1 600); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for: $1"
}

screenshot() {
  if command -v xwd >/dev/null; then
    sleep 0.5
    xwd -root -silent >"$screens/$1.xwd"
  fi
}

# Starts the translator and waits for its window; sets pid and window.
start() {
  "$translator" &
  pid=$!
  window="$(xdotool search --sync --name "$title" | head -n 1)"
  sleep 1
}

type_line() {
  xdotool type --delay 50 --window "$window" "$1"
  xdotool key --window "$window" Return
}

# Answers the closing prompt (a key pressed before it shows is discarded, so it is pressed again
# until the program has ended) and checks the exit status.
finish() {
  local name="$1"
  screenshot "$name-closing"
  for _ in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool key --window "$window" space 2>/dev/null || true
    sleep 0.5
  done
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
}

# A listing typed in lower case: PROG.TXT becomes PROG.BAS, step 7 ("Q") is reported.
start
screenshot "1-dialogue"
type_line "prog"
wait_for "[ -s PROG.BAS ] && tail -c 200 PROG.BAS | grep -q 'END FUNCTION'"
screenshot "2-translated"
lines="$(tr -d '\r' <PROG.BAS)"
first_count="$(wc -l <p101lib.001)"
body="$(printf '%s\n' "$lines" | sed -n "$((first_count + 2)),$((first_count + 9))p")"
expected=':
:
:
:M# = 26.4
B# = M#
:INPUT M#
Voce non trovata!
CALL PrintMasked(B#, " B")'
[ "$body" = "$expected" ] || fail "translation body: $body"
finish "2"

# "*" lists the listing files; a key brings the question back; an empty answer ends.
start
type_line "*"
screenshot "3-listing"
xdotool key --window "$window" space
sleep 1
screenshot "4-asked-again"
type_line ""
finish "4"

# A missing listing shows the message bar; then an empty answer ends.
start
type_line "nothere"
screenshot "5-file-not-found"
xdotool key --window "$window" space
sleep 1
type_line ""
[ ! -e NOTHERE.BAS ] || fail "an output was written for a missing listing"
finish "5"

# An empty answer at once.
start
type_line ""
finish "6"
echo "e2e translator: all runs passed"

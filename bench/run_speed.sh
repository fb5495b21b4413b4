#!/usr/bin/env bash
# Steps per second of a running program headless (trace on and off) and, when the window host is
# built and xvfb-run is present, in the real window under Xvfb, with the ratio window/headless.
set -euo pipefail
program="@CMAKE_BINARY_DIR@/bench/run_speed_program"

headless="$("$program")"
echo "$headless" | grep -v '^steps_per_second'
headless_speed="$(awk '$1 == "steps_per_second" && $2 == "headless-trace" { print $3 }' <<<"$headless")"

if ! command -v xvfb-run >/dev/null; then
  echo "window: xvfb-run is not installed"
  exit 0
fi
if ! window="$(ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$program" window 2>&1)"; then
  echo "window: not measured"
  echo "$window"
  exit 0
fi
echo "$window" | grep -v '^steps_per_second' || true
window_speed="$(awk '$1 == "steps_per_second" { print $3 }' <<<"$window")"
awk -v w="$window_speed" -v h="$headless_speed" \
  'BEGIN { printf "ratio window/headless (trace on): %.2f (goal: 0.5 or more)\n", w / h }'

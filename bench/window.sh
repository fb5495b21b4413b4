#!/usr/bin/env bash
# Figures of the window host under Xvfb with OpenAL Soft's null driver: processor use of an idle
# window, speed of a program that changes the page in every pass against the scripted host, and
# memory, with the same libraries opened bare for comparison.
# Usage: build/bench/window [SECONDS per figure, default 5]
set -euo pipefail
program="@CMAKE_BINARY_DIR@/bin/window_host"
seconds="${1:-5}"
export ALSOFT_DRIVERS=null
run() {
  if [ -n "${DISPLAY:-}" ]; then
    "$program" "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$program" "$@"
  fi
}
run idle "$seconds"
run rewrite "$seconds"
run libraries

#!/usr/bin/env bash
# Median wall time of the full queens run written to /dev/null, against the
# time cat needs to write the same bytes to /dev/null, from the same run.
set -euo pipefail
queens="@CMAKE_BINARY_DIR@/bin/queens"
runs="${1:-21}"
trace="$(mktemp)"
trap 'rm -f "$trace"' EXIT
"$queens" >"$trace"

median_ns() {
  local -a times=()
  for ((k = 0; k < runs; ++k)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

queens_ns=$(median_ns "$queens")
cat_ns=$(median_ns cat "$trace")
echo "queens: $(wc -l <"$trace") lines, $(wc -c <"$trace") bytes"
echo "queens median: $((queens_ns / 1000)) us"
echo "cat median:    $((cat_ns / 1000)) us"
awk -v q="$queens_ns" -v c="$cat_ns" 'BEGIN { printf "ratio: %.2f (goal: 1.5 or below)\n", q / c }'

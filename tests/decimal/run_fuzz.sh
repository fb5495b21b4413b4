#!/usr/bin/env bash
# Builds the decimal library's fuzz target with clang's libFuzzer and runs it
# for a bounded time. Usage: run_fuzz.sh SOURCE_ROOT WORK_DIR [SECONDS]
# Exits 77 (skipped) when clang or libFuzzer is not installed.
set -euo pipefail
root="$1"
work="$2"
seconds="${3:-30}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: fuzzing skipped"
  exit 77
fi
mkdir -p "$work/corpus"
probe="$work/probe.cpp"
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' >"$probe"
if ! clang++ -fsanitize=fuzzer "$probe" -o "$work/probe" 2>/dev/null; then
  echo "libFuzzer not available: fuzzing skipped"
  exit 77
fi

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" "$root"/decimal/*.cpp "$root/tests/decimal/decimal_fuzz.cpp" -o "$work/decimal_fuzz"

# Seeds: an operation byte, two 16-bit integers, texts separated by "|".
seed=0
for op in $(seq 0 43); do
  printf "\\x$(printf %02x "$op")\\x05\\x00\\x02\\x00 12.50|-0.003|7|" >"$work/corpus/seed$((seed++))"
done

cd "$work"
./decimal_fuzz -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus

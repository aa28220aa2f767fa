#!/usr/bin/env bash
# Builds the libFuzzer targets with the "fuzz" preset (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time: SECONDS each,
# 60 by default. A target aborts on a crash, a sanitizer report or any failure
# that is not one of the program's reading messages; an input that runs longer
# than 10 s counts as a hang. The corpora stay in build/fuzz/corpus.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

targets=()
for src in fuzz/*.cpp; do
  targets+=("fuzz_$(basename "$src" .cpp)")
done

scripts/install-deps.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

seeds() {
  # The worked example of the format, for every target to start from.
  local dir="$1"
  printf 'A\r\n\tB\r\n \r\n' >"$dir/outline"
  printf 'A\r\na1\r\nB\r\n' >"$dir/lines"
  printf '\x02\x03\x00\x00\x00\x02\x00\x02\x00\x01\x00\x03\x00\x00\x00' >"$dir/ranges"
  printf '\x0a\x00\x0a\x00A\r\n\tB\r\n \r\nA\r\na1\r\nB\r\n\x00\x00\x02\x00\x02\x00\x01\x00\x03\x00\x00\x00' \
    >"$dir/document"
  # moriso-doc's fixtures, each behind the byte that picks its format.
  printf '\x00{"headings": [{"level": 1, "caption": "A", "note": ["A", "b"]}]}' >"$dir/json"
  { printf '\x01'; cat tests/fixtures/dynalist_style.opml; } >"$dir/opml"
  { printf '\x02'; cat tests/fixtures/notes.md; } >"$dir/markdown"
  # Input nested deeper than any recursion over it could go, in each format.
  local n=30000
  { printf '\x00{"headings":[{"level":1,"caption":"a","note":['
    repeat '[' $n; repeat ']' $n; printf ']}]}'; } >"$dir/json-deep"
  { printf '\x01<opml version="2.0"><body>'
    repeat '<outline text="a">' 400; repeat '</outline>' 400; printf '</body></opml>'; } \
    >"$dir/opml-deep"
  { printf '\x02# h\n\n'; repeat '*' $n; printf 'a'; repeat '*' $n; } >"$dir/markdown-emphasis"
  { printf '\x02# h\n\n'; repeat '![' $n; printf 'x'; repeat '](u)' $n; } >"$dir/markdown-images"
  { printf '\x02# h\n\n'; repeat '>' $n; printf ' a\n'; } >"$dir/markdown-quotes"
}

# `piece` written `times` times.
repeat() {
  local piece="$1" times="$2" chunk=""
  for ((i = 0; i < 100; i++)); do chunk+="$piece"; done
  for ((i = 0; i < times / 100; i++)); do printf '%s' "$chunk"; done
  for ((i = 0; i < times % 100; i++)); do printf '%s' "$piece"; done
}

status=0
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  seeds "$corpus"
  log="build/fuzz/$target.log"
  echo "== $target: ${seconds} s"
  if build/fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    runs=$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)
    echo "   ok: ${runs:-finished}; corpus $(ls "$corpus" | wc -l) inputs"
  else
    status=1
    echo "   FAILED, see $log:"
    tail -n 30 "$log"
  fi
done
exit $status

#!/usr/bin/env bash
# The long run of the settings loader's fuzzer, with AddressSanitizer and UndefinedBehaviorSanitizer:
# 10 million inputs by default (the test command runs a bounded share of this). Any crash, read
# past the input, allocation beyond what the input can account for, or undefined behaviour stops
# it with a non-zero exit and leaves the input as build/fuzz/tests/fuzz/crash-*. The corpus it
# grows stays in build/fuzz/tests/fuzz/corpus, which the test command starts from too.
# Usage: tests/fuzz/run-long.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-10000000}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target settings_fuzz

out=build/fuzz/tests/fuzz
mkdir -p "$out/corpus"
start=$(date +%s)
# -malloc_limit_mb stops on any single allocation of more than 64 MB, whatever the input; the
# target itself checks the tighter bound of a few times the input's size.
log=$out/run-long.log
build/fuzz/settings_fuzz -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=512 \
  -malloc_limit_mb=64 -print_final_stats=1 -artifact_prefix="$out/" \
  "$out/corpus" tests/fuzz/corpus >"$log" 2>&1 && rc=0 || rc=$?
grep -E '^(#[0-9]+ +INITED|Done [0-9]+ runs|stat::|==[0-9]+==|SUMMARY|settings_fuzz:)' "$log" || true
echo "exit code $rc after $(($(date +%s) - start)) s; full log: $log"
exit "$rc"

#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang++, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) in build-fuzz and runs each for a fixed
# time, starting from its seed corpus in tests/fuzz/corpus. Fails on the first
# finding (a crash, a sanitizer report, a leak, a timeout, a property that
# does not hold); the input that did it is kept in build-fuzz/findings/.
#
#   tools/fuzz.sh                 every target for 20 seconds
#   tools/fuzz.sh 600             every target for 10 minutes
#   tools/fuzz.sh 600 RegexFuzz   one target
#
# VELLOC_FUZZ_SEED fixes libFuzzer's random seed (CI uses 1, so that a clean
# run always explores the same inputs first and a red run can be repeated);
# unset, every run draws a new seed.
#
# New inputs that reach new code are kept in build-fuzz/corpus/<target>, not
# in the repository; docs/reliability.md says how to add a reproducer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
seconds="${1:-20}"
shift || true
declare -A seeds=([CompileOptimizeFuzz]=compile [InterpreterFuzz]=interpreter [RegexFuzz]=regex
                  [ContainerFuzz]=container [TextFuzz]=text [PictureFuzz]=picture)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(CompileOptimizeFuzz InterpreterFuzz RegexFuzz ContainerFuzz TextFuzz PictureFuzz)

dir=build-fuzz
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELLOC_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_targets
mkdir -p "$dir/findings"
for target in "${targets[@]}"; do
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  if ! "$dir/bin/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
       -seed="${VELLOC_FUZZ_SEED:-0}" \
       -artifact_prefix="$dir/findings/$target-" "$corpus" "tests/fuzz/corpus/${seeds[$target]}" \
       >"$dir/findings/$target.log" 2>&1; then
    tail -n 60 "$dir/findings/$target.log"
    echo "FINDING in $target: the input is in $dir/findings/ (run $dir/bin/$target <file> to see it again)"
    exit 1
  fi
  grep -E "^(stat::number_of_executed_units|#[0-9]+ +DONE)" "$dir/findings/$target.log" || true
done
echo "fuzzing: no finding"

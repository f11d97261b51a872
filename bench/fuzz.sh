#!/bin/bash
# Runs every libFuzzer target for a number of executions and writes the figures (executions, time,
# coverage, crashes found) into docs/fuzzing-results.md.
#   bench/fuzz.sh [EXECUTIONS_PER_TARGET]     default 10000000; BUILD (build-fuzz) and JOBS (4) as set
# Each target keeps its corpus in BUILD/fuzz-corpus/TARGET, so a later run goes on from there; the
# seeds in the repository are only read. Inputs that fail are kept in BUILD/fuzz-artifacts; a
# failure ends that target's run.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10000000}
build=${BUILD:-build-fuzz}
jobs=${JOBS:-4}
results=docs/fuzzing-results.md

# Target, seed directory, what it holds to; the slowest first, so that the run ends soonest.
targets=(
  "fuzz_card_merge|tests/fuzz/card_merge|any card file (up to 2 KiB) split, stored, a record's change merged in, split again: one card, same UID and version; merging again changes nothing"
  "fuzz_address_file|tests/fuzz/address_file|any address.dat: count and read in every mode; the add path pads, keeps every byte, appends after"
  "fuzz_csv_reader|filetool/testdata|any CSV import: cards or a ToolError (maplecards-file)"
  "fuzz_vcard_reader|filetool/testdata|any vCard import: cards or a ToolError (maplecards-file)"
  "fuzz_key_decoder|tests/fuzz/key_decoder|any terminal bytes: well-formed keys and mouse cells, nothing held after the Esc time"
  "fuzz_text_encoding|tests/fuzz/text_encoding|any bytes (up to 4 KiB) and charset name: every conversion gives UTF-8, UTF-8 stays as it is, the decoder agrees with the check"
  "fuzz_sync_state|tests/fuzz/sync_state|any state file (up to 8 KiB): parsed, written, parsed again to the same state and written the same; else a ToolError"
  "fuzz_modem_port|tests/fuzz/modem_port|any com.dat and telephone fields: the dial line \`echo atdt\` + 7 digits or blanks + \` > com1\`/\`2\` or none, and the port gets only \`atdt\`, those 7 and CR LF"
)

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DMAPLECARDS_SANITIZE=ON -DMAPLECARDS_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target robustness_checks >/dev/null
mkdir -p "$build/fuzz-logs"
# Every append of the data file is synced: scratch files go to memory where the machine has that.
[ -d /dev/shm ] && export TMPDIR=/dev/shm

# Runs one target (its binary, seed directory, description) and prints its row of the table.
run_target() {
  local binary=$1 seeds=$2 what=$3 name
  name=$(basename "$binary")
  local corpus=$build/fuzz-corpus/$name artifacts=$build/fuzz-artifacts/$name log=$build/fuzz-logs/$name.log
  mkdir -p "$corpus" "$artifacts"
  local start end
  start=$(date +%s)
  # From the seed folder's own files (not the golden exports below the readers' fixtures), and
  # inputs of 4 KiB at most: longer ones make every run many times slower and reach nothing more.
  local seedFiles
  seedFiles=$(find "$seeds" -maxdepth 1 -type f | sort | paste -sd,)
  "$binary" -runs="$runs" -max_len=4096 -timeout=20 -print_final_stats=1 -seed_inputs="$seedFiles" \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || true
  end=$(date +%s)
  local executed coverage features crashes
  executed=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  # The last status line: edges covered (cov) and coverage features (ft).
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  crashes=$(find "$artifacts" -type f | wc -l)
  printf '| `%s` | %s | %s | %s | %s | %s | %s | %s |\n' "$name" "$what" "${executed:-?}" "$((end - start))" \
    "${coverage:-?}" "${features:-?}" "$(find "$corpus" -type f | wc -l)" "$crashes"
}

# Up to JOBS targets at a time; each writes its row to fuzz-logs/TARGET.row.
rm -f "$build"/fuzz-logs/*.row
running=0
for entry in "${targets[@]}"; do
  IFS='|' read -r name seeds what <<<"$entry"
  binary=$(find "$build" -name "$name" -type f -perm -u+x | head -1)
  [ -n "$binary" ] || continue
  run_target "$binary" "$seeds" "$what" >"$build/fuzz-logs/$name.row" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

if "$build/soak_test" >"$build/fuzz-logs/soak.log" 2>&1; then
  soak="$(sed -n 's/^soak: //p' "$build/fuzz-logs/soak.log"); no sanitizer report, no leak"
else
  soak="FAILED (see $build/fuzz-logs/soak.log)"
fi

{
  echo "# Fuzzing results"
  echo
  echo "Written by \`bench/fuzz.sh $runs\` on $(date -u +%Y-%m-%d) ($(nproc) cores, $(clang++ --version | head -1))."
  echo "Every target runs under AddressSanitizer and UndefinedBehaviorSanitizer; a crash is any"
  echo "sanitizer report, broken check, timeout (20 s for one input) or leak, and ends that target's run."
  echo "Coverage is libFuzzer's count at the end: edges of the program reached, and features (edges"
  echo "with how often they ran). \`make test\` runs each target briefly (\`ctest -L fuzz\` in"
  echo "build-sanitize); this is the longer run."
  echo
  echo "| Target | Input and what must hold | Executions | Seconds | Edges | Features | Corpus | Crashes |"
  echo "|---|---|---|---|---|---|---|---|"
  for entry in "${targets[@]}"; do cat "$build/fuzz-logs/${entry%%|*}.row" 2>/dev/null || true; done
  echo
  echo "The soak test (tests/soak), the whole program under 20,000 random keys and mouse reports in"
  echo "the same build: $soak."
  echo
  echo "Logs: \`$build/fuzz-logs/\`; failing inputs: \`$build/fuzz-artifacts/\`, replayed by running the"
  echo "target with the file as its argument."
} >"$results"
cat "$results"

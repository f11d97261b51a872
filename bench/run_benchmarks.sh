#!/bin/sh
# Measures every speed and memory figure of MAPLECARDS in one run, prints each beside its limit
# and their ratio, and writes the same table, with how to reproduce it, to docs/benchmark-results.md.
# Usage: bench/run_benchmarks.sh [BUILD_DIR]   (`make bench` builds first, then runs this)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
report="$root/docs/benchmark-results.md"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

for program in search/search_bench print/print_bench filetool/filetool_bench bench/terminal_bench; do
  if [ ! -x "$build/$program" ]; then
    echo "run_benchmarks: $build/$program is missing; build with MAPLECARDS_BUILD_BENCHMARKS and" \
         "MAPLECARDS_BUILD_TESTS on (the terminal figures use the end-to-end tests' harness)" >&2
    exit 1
  fi
done

# The median CPU time in ms of each Google benchmark of a program, as "name time" lines. The
# machines are shared: the median of five runs keeps one disturbed run out of the figure.
medians() {
  "$build/$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json \
      2>/dev/null | awk -F'"' '
        $2 == "name" { name = $4 }
        $2 == "time_unit" && $4 != "ms" { print "run_benchmarks: " name " is not in ms" > "/dev/stderr"; exit 1 }
        $2 == "cpu_time" && name ~ /_median$/ { time = $3; gsub(/[:, ]/, "", time); sub(/_median$/, "", name); print name, time + 0 }'
}

# One benchmark's median from a medians file.
ms() {
  value=$(awk -v name="$2" '$1 == name { print $2 }' "$work/$1")
  if [ -z "$value" ]; then
    echo "run_benchmarks: no figure for $2 from $1" >&2
    exit 1
  fi
  echo "$value"
}

# A figure line: name, measured, limit, unit, what it is (tab-separated, as terminal_bench prints).
figure() { printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5"; }

echo "run_benchmarks: search and listing (about 30 s), sync (about 30 s), then the program on a pseudo-terminal (about 30 s)" >&2
medians search/search_bench > "$work/search"
medians print/print_bench > "$work/print"
medians filetool/filetool_bench > "$work/filetool"
# Assignments, so that a missing figure ends the run (set -e).
scan_read=$(ms search BM_ReadFileInBlocks)
hit_all=$(ms search BM_ScanEveryRecordHits)
hit_none=$(ms search BM_ScanNoRecordHits)
every_record=$(ms search BM_ReadEveryRecord)
listing_read=$(ms print BM_PlainSequentialRead)
listing_write=$(ms print BM_PlainSequentialWrite)
listing=$(ms print BM_PrintFullListingIntoFile)
file_read=$(ms filetool BM_PlainRead)
cards_read=$(ms filetool BM_PlainReadOfTheCards)
cards_write=$(ms filetool BM_PlainWriteOfTheCards)
sync_first=$(ms filetool BM_SyncFirst)
sync_idle=$(ms filetool BM_SyncNothingToDo)
{
  figure search_hit_all "$hit_all" "$scan_read" ms \
    "city search that every one of 32,767 records matches; limit: plain read of the file in 64 KiB blocks"
  figure search_hit_none "$hit_none" "$scan_read" ms \
    "city search that no record matches; limit: the same plain read"
  figure read_every_record "$every_record" "$scan_read" ms \
    "records 1 to 32,767 through ReadRecord, the reading part of every scan; limit: the same plain read"
  figure full_listing_into_file "$listing" "$listing_read" ms \
    "full listing of 32,767 records into a file (MAPLECARDS_PRINTER); limit: plain read of the file"
  figure full_listing_vs_its_io "$listing" "$(awk -v r="$listing_read" -v w="$listing_write" 'BEGIN { print r + w }')" ms \
    "the same listing; limit: the plain read plus a plain write of the 11 MB it prints"
  figure sync_first "$sync_first" "$(awk -v r="$file_read" -v w="$cards_write" 'BEGIN { print r + w }')" ms \
    "first sync of 32,767 records with an empty vdir; limit: plain read of address.dat plus a plain write of the 32,767 card files"
  figure sync_nothing_to_do "$sync_idle" "$(awk -v r="$file_read" -v c="$cards_read" 'BEGIN { print r + c }')" ms \
    "sync with nothing to do on either side; limit: plain read of address.dat plus a plain read of the 32,767 card files"
  "$build/bench/terminal_bench"
} > "$work/figures"

# The table rows: the ratio is measured / limit; a goal of 0 (idle CPU) is met or not.
rows() {
  awk -F'\t' -v format="$1" '
    function shown(x) { return x == int(x) || x >= 100 ? sprintf("%.0f", x) : sprintf("%.3g", x) }
    {
      ratio = $3 > 0 ? sprintf("%.2f", $2 / $3) : ($2 == 0 ? "at goal" : "above goal")
      printf format, $1, shown($2) " " $4, shown($3) " " $4, ratio, $5
    }' "$work/figures"
}

printf '%-24s %14s %14s %10s\n' figure measured limit ratio
rows '%-24s %14s %14s %10s\n'

revision=$(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
{
  cat <<EOF
# Benchmark results

Measured by \`make bench\` on $(date -u '+%Y-%m-%d %H:%M UTC'), revision $revision, on
$(uname -srm), $(nproc) CPUs ($cpu), load average $(cut -d' ' -f1-3 /proc/loadavg) at the end.
The machines are shared and noisy: read the ratios, not the absolute times, and expect a few
tens of percent between runs.

Ratio = measured / limit, so 1 is the limit itself and below 1 is better; idle CPU has the goal 0.

| Figure | Measured | Limit | Ratio | What it is |
|---|---|---|---|---|
EOF
  rows '| %s | %s | %s | %s | %s |\n'
  cat <<'EOF'

## How the figures are measured

- `search_*`, `read_every_record`: `search/search_bench` (Google Benchmark), median CPU time of
  five repetitions over an address.dat of 32,767 records, beside a plain read of the same file.
- `full_listing_*`: `print/print_bench`, the full listing (PRINT, All Names & Addresses) of the
  same book through the real printer into a file; the limits are a plain read of the file, and
  that read plus a plain write of the 11 MB the listing prints.
- `sync_*`: `filetool/filetool_bench`, median CPU time of five repetitions: `maplecards-file sync`
  of a copy of the same book with a vdir, first with the folder empty (it writes every card file to
  a temporary name, syncs the file system once and renames them), then again with nothing to do (it
  reads every card file and the book and writes nothing). The limits are plain reads of the book
  and of the card files, and a plain write of the card files (no temporary names, no sync).
- `start_to_full_screen`, `bytes_*`, `idle_*`, `peak_memory_scan`: `bench/terminal_bench` runs the
  real `maplecards` on a pseudo-terminal inside libvterm (the end-to-end tests' harness), with
  TERM=xterm-256color and a UTF-8 locale.
  - Start: from the fork and exec to the emulator showing the complete bar, median of 21 starts,
    beside the same time for `terminal_probe`, which draws one curses screen over the same devices.
  - Bytes: what the program writes to the terminal for one key until its update is complete. The
    limit comes from the text screen itself: `bench/screen_trace.cc` types the same keys into the
    main loop on the scripted devices and notes the screen at every wait (where the real terminal
    sends an update, zoom steps included), and `bench/minimal_update.cc` counts the fewest bytes
    that turn each noted screen into the next: cursor motion, the SGR parameters that change and
    the glyphs of the cells whose look changes.
  - Idle: utime + stime from /proc/PID/stat over 5 seconds at the menu and in the name field of
    the add card.
  - Peak memory: VmHWM from /proc/PID/status when the browse shows the first card of a Space+Enter
    name search over 32,767 records, beside VmHWM at the menu plus the size of the file.

## What the ratios above 1 are made of

- Reading: ReadRecord reads the file in 64 KiB blocks and copies each record out of its block
  into the one record buffer, a copy the plain read does not make.
- Search: the per-hit rewrite of "RECORDS FOUND:" that the search must show after every match
  (about 20 screen cells and the number's text for each of 32,767 hits); without hits the scan
  costs about what reading every record through ReadRecord costs.
- Listing: it prints twice the bytes it reads, field by field; `full_listing_vs_its_io` sets it
  against reading the file and writing its output.
- Bytes: curses sends the foreground and background as two sequences and resets the attributes
  at the end of every update, and each zoom step is one update; no unchanged cell is sent.

## How to reproduce

    make bench                          # builds build/, runs everything, rewrites this file
    bench/run_benchmarks.sh BUILD_DIR   # the same for another build (benchmarks and tests on)
    BUILD_DIR/search/search_bench       # the parts one by one
    BUILD_DIR/print/print_bench
    BUILD_DIR/bench/terminal_bench
EOF
} > "$report"
echo "run_benchmarks: written to $report" >&2

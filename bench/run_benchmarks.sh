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

for program in search/search_bench print/print_bench bench/file_command_bench bench/terminal_bench; do
  if [ ! -x "$build/$program" ]; then
    echo "run_benchmarks: $build/$program is missing; build with MAPLECARDS_BUILD_BENCHMARKS and" \
         "MAPLECARDS_BUILD_TESTS on (the terminal figures use the end-to-end tests' harness)" >&2
    exit 1
  fi
done

# The median CPU time in ms of each Google benchmark of a program, as "name time" lines. The
# machines are shared: the median of five runs keeps one disturbed run out of the figure.
medians() {
  "$build/$1" ${2:+--benchmark_filter="$2"} --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_format=json 2>/dev/null | awk -F'"' '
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

# A figure line: name, measured, limit, goal (the most measured / limit may be, 0 for none), unit,
# what it is, abook's figure or "-" (tab-separated, as terminal_bench prints).
figure() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "$6" "${7:--}"; }

if [ -x /usr/bin/abook ]; then peer="abook $(/usr/bin/abook --help 2>/dev/null | awk 'NR == 1 { print $2 }')"; else peer="abook (not installed)"; fi
echo "run_benchmarks: search and listing (about 30 s), maplecards-file's commands (about 2 minutes), then the programs on a pseudo-terminal (about 60 s)" >&2
medians search/search_bench > "$work/search"
medians print/print_bench > "$work/print"
# Assignments, so that a missing figure ends the run (set -e).
scan_read=$(ms search BM_ReadFileInBlocks)
hit_all=$(ms search BM_ScanEveryRecordHits)
hit_none=$(ms search BM_ScanNoRecordHits)
every_record=$(ms search BM_ReadEveryRecord)
listing_read=$(ms print BM_PlainSequentialRead)
listing_write=$(ms print BM_PlainSequentialWrite)
listing=$(ms print BM_PrintFullListingIntoFile)
{
  figure search_hit_all "$hit_all" "$hit_none" 1.5 ms \
    "city search that every one of 32,767 records matches (the running count included); limit: the same search matching none"
  figure search_hit_none "$hit_none" "$scan_read" 1.5 ms \
    "city search that no record matches; limit: plain read of the file in 64 KiB blocks"
  figure read_every_record "$every_record" "$scan_read" 0 ms \
    "records 1 to 32,767 through ReadRecord, as the listing reads them; limit: the same plain read"
  figure full_listing_vs_its_io "$listing" "$(awk -v r="$listing_read" -v w="$listing_write" 'BEGIN { print r + w }')" 2 ms \
    "full listing of 32,767 records into a file (MAPLECARDS_PRINTER); limit: plain read of the file plus a plain write of the 11 MB it prints"
  "$build/bench/file_command_bench"
  "$build/bench/terminal_bench"
} > "$work/figures"

# The table rows: the ratio is measured / limit and meets its goal or not; a goal of 0 with a
# limit of 0 (idle CPU) is met at 0; abook's column and MAPLECARDS / abook where it was measured.
rows() {
  awk -F'\t' -v format="$1" '
    function shown(x) { return x == int(x) || x >= 100 ? sprintf("%.0f", x) : sprintf("%.3g", x) }
    {
      if ($3 > 0) {
        ratio = sprintf("%.2f", $2 / $3)
        verdict = $4 > 0 ? ($2 / $3 <= $4 + 0 ? "met" : "NOT met") : "-"
      } else {
        ratio = $2 == 0 ? "at goal" : "above goal"
        verdict = $2 == 0 ? "met" : "NOT met"
      }
      goal = $4 > 0 ? "<= " $4 : ($3 > 0 ? "-" : "0")
      peer = $7 == "-" || $7 == "" ? "-" : shown($7 + 0) " " $5
      versus = $7 == "-" || $7 == "" || $7 + 0 == 0 ? "-" : sprintf("%.2f", $2 / $7)
      printf format, $1, shown($2) " " $5, shown($3) " " $5, ratio, goal, verdict, peer, versus, $6
    }' "$work/figures"
}

printf '%-24s %14s %14s %8s %8s %8s %14s %8s\n' figure measured limit ratio goal verdict abook vs_abook
rows '%-24s %14s %14s %8s %8s %8s %14s %8s\n' | sed 's/\(.\{112\}\).*/\1/'

revision=$(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
{
  cat <<EOF
# Benchmark results

Measured by \`make bench\` on $(date -u '+%Y-%m-%d %H:%M UTC'), revision $revision, on
$(uname -srm), $(nproc) CPUs ($cpu), load average $(cut -d' ' -f1-3 /proc/loadavg) at the end.
The machines are shared and noisy: read the ratios, not the absolute times, and expect a few
tens of percent between runs.

Ratio = measured / limit, so 1 is the limit itself and below 1 is better; each figure's goal is
the largest ratio it may have (idle CPU has the goal 0). The abook column is Debian's $peer,
measured the same way on the same book where it has a counterpart; vs abook is MAPLECARDS / abook.

| Figure | Measured | Limit | Ratio | Goal | Verdict | abook | vs abook | What it is |
|---|---|---|---|---|---|---|---|---|
EOF
  rows '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n'
  cat <<'EOF'

## How the figures are measured

- `search_*`, `read_every_record`: `search/search_bench` (Google Benchmark), median CPU time of
  five repetitions over an address.dat of 32,767 records, beside a plain read of the same file.
- `full_listing_vs_its_io`: `print/print_bench`, the full listing (PRINT, All Names & Addresses)
  of the same book through the real printer into a file, beside a plain read of the file plus a
  plain write of the 11 MB the listing prints.
- `file_*`: `bench/file_command_bench` runs each `maplecards-file` command as a whole process, as
  a user types it in the folder of a book of 32,767 records, its standard input and output
  redirected to files, and times it from the fork to the end of the process. Beside it runs
  `bench/io_floor`, a process that does only the I/O the command cannot avoid: for export, reading
  address.dat and writing as many bytes as the export; for import, reading the cards and writing
  as many bytes as address.dat then holds to a new file, synced (every writer of the file makes
  its write durable); for the first sync, reading address.dat, creating the same card files with
  their bytes and one syncfs; for a sync with nothing to do, reading address.dat and asking each
  card file's metadata; for a sync after one change on each side, the same, then reading the
  changed card and writing one card file and the address file's bytes, one syncfs. The runs of
  the command and of its floor alternate (15 of each for export and import, 5 for sync), the
  file system synced before each, and each figure is the median of its runs.
- `start_*`, `bytes_*`, `idle_*`, `peak_memory_*`: `bench/terminal_bench` runs the real
  `maplecards`, and Debian's `abook` where it is installed, on a pseudo-terminal inside libvterm
  (the end-to-end tests' harness), with TERM=xterm-256color and a UTF-8 locale. abook gets an
  empty configuration and the same book in its own format (name, city, a note).
  - Start: from the fork and exec to the emulator showing the complete bar, median of 21 starts,
    beside `cat` writing the very bytes of that first screen to the same kind of pseudo-terminal
    and abook from its exec to its settled first screen; the three programs start in turn, so that
    a change in the machine's load falls on all of them alike.
  - Bytes: what the program writes to the terminal for one key until its update is complete. The
    limit comes from the text screen itself: `bench/screen_trace.cc` types the same keys into the
    main loop on the scripted devices and notes the screen at every wait (where the real terminal
    sends an update, zoom steps included), and `bench/minimal_update.cc` counts the fewest bytes
    that turn each noted screen into the next under the renderer's rule (every cell in its exact
    pen, blanks included): cursor motion, the SGR parameters that change and the glyphs of the
    cells whose look changes. The first screen's limit counts every cell (what the terminal showed
    before is not known) and adds what showing any first screen takes: the alternate screen,
    mouse reporting on and the cursor hidden.
  - Idle: utime + stime from /proc/PID/stat over 5 seconds at the menu and in the name field of
    the add card.
  - Peak memory: VmHWM from /proc/PID/status, the median of seven starts, at the menu with an
    empty book (abook: at its first screen); and when the browse shows the first card of a
    Space+Enter name search over 32,767 records (abook: at its first screen with that book).

## Where the costs come from

- Terminal output: the program draws the text screen itself from the capabilities that terminfo
  gives for TERM (libtinfo only; no curses windows). It keeps what every cell of the terminal
  shows, the terminal's pen and where its cursor stands, and sends only the cells whose glyph or
  pen changed, each blank in its exact pen (foreground included), so that the terminal holds
  exactly the text screen. A pen change is one SGR: the capabilities that are ECMA-48 SGR
  sequences (setaf, setab, bold, blink ...) are joined into one; an attribute that goes off takes
  sgr0 and the colours again. The cursor takes the shortest of the absolute position, the column
  or row alone, steps by a count, single steps, carriage return, home, a line feed (the output does
  not add a carriage return) and, along a row, the unchanged cells in between written again when
  the pen suits them. A hidden cursor is left where the update ends. The first screen writes all
  2,000 cells: a cleared cell has the terminal's default colours, which no cell of a colour screen
  has, and an erase fills with the background alone on most terminals (tmux gives erased cells the
  default foreground), so neither erase nor bce is used.
- Start-up and memory: most of both is the process itself. The program links libtinfo alone (no
  ncursesw: about 110 us less to exec, and no newterm with its three 80 x 25 windows, 168 KB of
  fresh pages). Timed inside the program from main to the write of the first screen (about 0.5 ms
  in all): the locale's character set about 0.2 ms, setupterm (the terminfo entry found, read and
  parsed) about 0.15 ms, drawing the first screen's 2,000 cells about 0.1 ms, the signal handlers
  (one call each, 57 in all with the real-time signals) about 0.05 ms. So the language of system
  error texts is loaded only when the first one is made (it took 0.12 ms at start), a cell's look
  is one table read and a glyph (and its width in the locale) is worked out the first time it is
  drawn (a third less time for the first screen); the mouse set-up and the alternate screen go out with the first screen in one
  write. The programs are optimised across files at link time, with the code no caller reaches
  left out and the relocations packed; the C++ runtime is linked in and no floating-point library
  is needed.
- Search: the records are tested in their read-ahead block, eight places of a field at a time;
  the running "RECORDS FOUND:" count is written when the scan ends (nothing is shown between
  two waits, so every wait shows what it showed before).
- Listing: each record's four lines go to the printer in one piece, and a printer file is written
  in whole 64 KiB blocks.
- Export: the records are read 512 at a time into one buffer (reading the whole file into a new
  one cost 2,500 page faults, 8 ms of kernel time), and each card is written straight into the
  room left at the end of a 128 KiB buffer, which a thread of its own writes out while the next
  one is filled. The text fields are read from a copy of the record with blanks after it, 16
  bytes at a time (SSE2): one compare finds a field's padding and one mask says whether its bytes
  are printable ASCII, which are stored whole with a backslash put before each `\`, `,` and `;`
  (in CSV, quoted when a comma is among them); only chunks with other bytes go through the tables
  of four-byte entries (code page 437 to UTF-8 and escaping). The usual telephone number, ten
  digits with an area code that dials, is written straight from the record. A content UID is
  XXH3-128 (libxxhash) of the record, seeded with how many records of the same hash came before
  it, counted in an open-addressing table as the records go by. Standard output's 1 MiB buffer
  is left uninitialised, so that an export, which hands over its cards past it, never touches it.
- Import: the input is read 4 MiB at a time and cut into runs of whole cards where the one reader
  of the whole input would stand between two cards (after an END:VCARD line that no soft break
  or fold joins to another, or at a CSV row start after the first card); up to eight readers read
  and store the runs while the next batch is read in, and the cards are then taken in order, so
  that the messages, the first error and the limit of 32,767 cards are the one reader's. A
  vCard content line is a view into the input where it is not folded, and the property's name,
  parameters, value and components are views into it. Of the CPU time that is left, about two
  thirds is the vCard reader's and a third the storing of each card (card_normaliser.cc), whose
  strings and messages a later change could make cheaper.

## How to reproduce

    make bench                          # builds build/, runs everything, rewrites this file
    bench/run_benchmarks.sh BUILD_DIR   # the same for another build (benchmarks and tests on)
    BUILD_DIR/search/search_bench       # the parts one by one
    BUILD_DIR/print/print_bench
    BUILD_DIR/filetool/filetool_bench
    BUILD_DIR/bench/terminal_bench
EOF
} > "$report"
echo "run_benchmarks: written to $report" >&2

#!/bin/sh
# Builds the Debian package from the build tree and checks it as Debian would: lintian with
# nothing to say (pedantic and informational tags included), hardening-check on both programs,
# the version the build carries, each dependency once, the README for users; and neither program,
# in the package or in the build, answers to the test hooks that the test build of
# maplecards-file (the third argument) has.
# Exits 77 (skipped) when a checker is not installed.
set -eu
build="$1"
version="$2"
test_build="$3"
for tool in cpack lintian hardening-check dpkg-deb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB -B "$scratch" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb="$(ls "$scratch"/maplecards_*.deb)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] ||
  { echo "package version $(dpkg-deb -f "$deb" Version), build version $version"; exit 1; }

# lintian reports every tag it finds at every level; --fail-on makes each of them fail the run.
if ! lintian --pedantic --display-info --fail-on error,warning,info,pedantic --tag-display-limit 0 \
     "$deb" >"$scratch/lintian.log" 2>&1; then
  echo "lintian:"; cat "$scratch/lintian.log"; exit 1
fi
repeated="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort | uniq -d)"
[ -z "$repeated" ] || { echo "Depends names $repeated more than once: $(dpkg-deb -f "$deb" Depends)"; exit 1; }

dpkg-deb -x "$deb" "$scratch/root"
readme="$scratch/root/usr/share/doc/maplecards/README.md"
if ! grep -q "^## Cards on a phone$" "$readme" || grep -q "^## For developers$" "$readme"; then
  echo "the package's README is not the one for users"; exit 1
fi
programs="$scratch/root/usr/bin/maplecards $scratch/root/usr/bin/maplecards-file"
# The variables that stop or kill the test build are in it, and in no program that is shipped.
for hook in MAPLECARDS_FILE_STOP_AT MAPLECARDS_SYNC_STOP_AFTER; do
  grep -qaF "$hook" "$test_build" || { echo "the test build $test_build has no $hook"; exit 1; }
  for program in $programs "$build/maplecards" "$build/maplecards-file"; do
    if grep -qaF "$hook" "$program"; then echo "$program answers to the test hook $hook"; exit 1; fi
  done
done
for program in $programs; do
  if readelf -S "$program" | grep -q '\.comment'; then echo "$program keeps its .comment section"; exit 1; fi
done
# Control-flow protection shows as a property note that the linker keeps only when every object
# has it, the C runtime's start files included. Where those lack it (Debian 12's glibc), no
# program can show it: then the code's own endbr64 landing pads stand for it.
cc_flags=""
printf 'int main(void) { return 0; }\n' >"$scratch/probe.c"
if cc -fcf-protection -o "$scratch/probe" "$scratch/probe.c" 2>/dev/null &&
   ! readelf -n "$scratch/probe" | grep -q 'x86 feature: IBT, SHSTK'; then
  echo "note: this C runtime carries no IBT/SHSTK marking; checking endbr64 instead"
  cc_flags="--nocfprotection"
  for program in $programs; do
    objdump -d "$program" | grep -q endbr64 || { echo "no endbr64 in $program"; exit 1; }
  done
fi
# shellcheck disable=SC2086
hardening-check $cc_flags $programs
# A program with packed relocations runs only on glibc 2.36 or later: the package must say so.
for program in $programs; do
  if readelf -V "$program" | grep -q GLIBC_ABI_DT_RELR &&
     ! dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>= 2\.36)'; then
    echo "$program has packed relocations, but the package depends on: $(dpkg-deb -f "$deb" Depends)"; exit 1
  fi
done
echo "package ok: $(basename "$deb")"

#!/bin/sh
# Installs the build under a scratch prefix as `make install` does and checks what lands where,
# and that the installed program answers --version and --help as a Unix tool does.
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component maplecards --strip >/dev/null
# The two programs, their pages and the README for users; nothing of the Debian package.
installed="$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
expected="./bin/maplecards ./bin/maplecards-file ./share/doc/maplecards/README.md ./share/man/man1/maplecards-file.1.gz ./share/man/man1/maplecards.1.gz "
[ "$installed" = "$expected" ] || { echo "installed: $installed"; echo "expected:  $expected"; exit 1; }
readme="$prefix/share/doc/maplecards/README.md"
grep -q "^## Cards on a phone$" "$readme" || { echo "the installed README has no phone set-up"; exit 1; }
if grep -q "^## \(Set-up on a fresh Debian machine\|For developers\)$" "$readme"; then
  echo "the installed README is the one for the source tree"; exit 1
fi
version="$("$prefix/bin/maplecards" --version)"
case "$version" in "maplecards "[0-9]*) ;; *) echo "unexpected --version: $version"; exit 1;; esac
version="${version#maplecards }"
"$prefix/bin/maplecards" --help | grep -q "^Usage: maplecards" || { echo "no usage from --help"; exit 1; }
# A text that could not be written is a failure.
for option in --help --version; do
  if "$prefix/bin/maplecards" "$option" >/dev/full 2>/dev/null; then echo "$option ended with 0 into /dev/full"; exit 1; fi
done
# The pages are gzip-compressed, carry the build's version and name each other.
for page in maplecards maplecards-file; do
  gzip -dc "$prefix/share/man/man1/$page.1.gz" >"$prefix/$page.1"
  grep -qF "maplecards $version" "$prefix/$page.1" || { echo "$page.1 does not show maplecards $version"; exit 1; }
done
grep -q "MAPLECARDS_PRINTER" "$prefix/maplecards.1" || { echo "no environment in maplecards.1"; exit 1; }
grep -q "^.BR maplecards-file (1)" "$prefix/maplecards.1" || { echo "maplecards.1 does not name maplecards-file(1)"; exit 1; }
grep -q "^.BR maplecards (1)" "$prefix/maplecards-file.1" || { echo "maplecards-file.1 does not name maplecards(1)"; exit 1; }
# Without a terminal (none on standard input, no controlling one) it says so and ends with 1.
if setsid -w "$prefix/bin/maplecards" </dev/null >/dev/null 2>"$prefix/err"; then
  echo "ran without a terminal"; exit 1
fi
grep -qi "terminal" "$prefix/err" || { echo "no terminal message: $(cat "$prefix/err")"; exit 1; }
echo "install ok"

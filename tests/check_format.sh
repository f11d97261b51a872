#!/bin/bash
# The format check: every C++ source is as clang-format lays it out with the project's .clang-format,
# so the house layout holds without anyone remembering to run it.
#   check_format.sh SOURCE_DIR
set -euo pipefail

cd "$1"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (Debian package clang-format)"
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cc' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cc' -o -name '*.h' \) -print | sed 's|^\./||')
fi
existing=()
for file in "${files[@]}"; do [ -e "$file" ] && existing+=("$file"); done
if ! clang-format --dry-run --Werror "${existing[@]}"; then
  echo "Some sources are not formatted: run  clang-format -i \$(git ls-files '*.cc' '*.h')"
  exit 1
fi
echo "${#existing[@]} sources formatted"

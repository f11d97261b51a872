#!/bin/bash
# The format check: every C++ source is as clang-format lays it out with the project's .clang-format,
# so the house layout holds without anyone remembering to run it.
#   check_format.sh SOURCE_DIR
set -euo pipefail

source "$(dirname "$0")/source_files.sh"
cd "$1"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (Debian package clang-format)"
  exit 1
fi
mapfile -t existing < <(source_files)
if ! clang-format --dry-run --Werror "${existing[@]}"; then
  echo "Some sources are not formatted: run  clang-format -i \$(git ls-files '*.cc' '*.h')"
  exit 1
fi
echo "${#existing[@]} sources formatted"

# The C++ sources of the tree in the current folder, one a line: git's list where the tree is a
# checkout (new files not yet added included, deleted ones left out), otherwise every .cc and .h
# outside the build folders. Sourced by the format and layer checks.
source_files() {
  local file
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.cc' '*.h' | while IFS= read -r file; do
      [ -e "$file" ] && printf '%s\n' "$file"
    done
  else
    find . -path './build*' -prune -o \( -name '*.cc' -o -name '*.h' \) -print | sed 's|^\./||'
  fi
}

#!/bin/bash
# The layer check: every include goes down the layers or stays in its folder, the cores include
# only the cores, and every source file is named in a CMakeLists.txt.
#   check_layers.sh SOURCE_DIR CORE_LIST
# CORE_LIST has one "library path" line for each file of mc_platform_core, mc_records_core and
# mc_platform_testing, written by tests/CMakeLists.txt from the libraries' source lists.
set -euo pipefail

source_dir=$1
core_list=$2
source "$(dirname "$0")/source_files.sh"
cd "$source_dir"
mapfile -t files < <(source_files)

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# Every source file is built from an explicit list: its folder's CMakeLists.txt, its top
# folder's, or one under cmake/.
for file in "${files[@]}"; do
  folder=$(dirname "$file")
  lists=(cmake/*.cmake)
  [ -f "$folder/CMakeLists.txt" ] && lists+=("$folder/CMakeLists.txt")
  [ -f "${file%%/*}/CMakeLists.txt" ] && lists+=("${file%%/*}/CMakeLists.txt")
  if ! grep -qFw "$(basename "$file")" "${lists[@]}"; then
    fail "$file: not named in any CMakeLists.txt source list"
  fi
done

# "file included" pairs of the project's own includes.
includes=$(for file in "${files[@]}"; do
  sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*|\1|p' "$file" | sed "s|^|$file |"
done)

upward=$(awk -v coreList="$core_list" '
  BEGIN {
    # The layers: platform <- console <- menu, records, search, print, modem, help <- app. A
    # folder includes its own files and those of the folders named here; filetool and the test
    # support take the cores only (below). bench and tests sit above everything.
    below["platform"] = ""
    below["console"] = "platform"
    below["menu"] = "platform console"
    below["records"] = "platform console"
    below["modem"] = "platform console"
    below["help"] = "platform console"
    below["search"] = "platform console records modem"
    below["print"] = "platform console records"
    below["app"] = "platform console menu records modem help search print"
    below["filetool"] = "platform records"
    below["testing"] = "platform records"
    known["bench"] = known["tests"] = 1
    for (folder in below) {
      known[folder] = 1
      n = split(below[folder], names, " ")
      for (i = 1; i <= n; ++i) may[folder, names[i]] = 1
      may[folder, folder] = 1
    }
    while ((getline line < coreList) > 0) {
      split(line, part, " ")
      library[part[2]] = part[1]
    }
  }
  function top(path) { sub(/\/.*/, "", path); return path }
  function isTestCode(path) {
    return path ~ /_test\.cc$|_bench\.cc$|(^|\/)fuzz_[^\/]*\.cc$|_test_rig\.h$|test_support\.h$/
  }
  # What a file of that library may include of the platform and record folders.
  function coreAllows(lib, header) {
    if (lib == "platform_core") return library[header] == "platform_core"
    if (lib == "platform_testing") return library[header] == "platform_core" || library[header] == lib
    if (lib == "records_core") return library[header] == "platform_core" || library[header] == "records_core"
    return 1
  }
  {
    file = $1; header = $2
    from = top(file); to = top(header)
    if (!(to in known) || from == "bench" || from == "tests") next
    # Tests take the test support and the records they are made of from any folder.
    test = isTestCode(file)
    if (test && (to == "testing" || to == "tests" || library[header] == "records_core")) next
    if (!((from, to) in may)) {
      print file ": includes " header ", a higher layer"
      next
    }
    if (!coreAllows(library[file], header)) {
      print file ": a core file includes " header ", which is not in the core"
      next
    }
    if ((from == "filetool" || from == "testing") && (to == "platform" || to == "records") &&
        library[header] !~ /_core$/ && !(test && library[header] == "platform_testing")) {
      print file ": includes " header "; " from " takes only the platform and record cores"
      next
    }
    # Outside the platform folder the Linux side is for the program itself and the benchmarks;
    # the scripted devices are for tests.
    if (from != "platform" && to == "platform" && library[header] != "platform_core" &&
        file != "app/main.cc" && file !~ /_bench\.cc$/ && !(test && library[header] == "platform_testing")) {
      print file ": includes " header ", which is the Linux side of the platform"
    }
  }
' <<<"$includes")
if [ -n "$upward" ]; then
  echo "$upward"
  failures=$((failures + $(wc -l <<<"$upward")))
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures layer rule(s) broken"
  exit 1
fi
echo "layers: ${#files[@]} files, every include goes down or stays"

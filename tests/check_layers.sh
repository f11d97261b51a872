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
# The lists that name the sources: those under cmake/ and the folders' CMakeLists.txt.
lists=(cmake/*.cmake)
for list in */CMakeLists.txt */*/CMakeLists.txt; do lists+=("$list"); done

# One awk reads the lists' names and then every source's includes: a single pass over the tree.
awk -v coreList="$core_list" '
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
    failures = 0
  }
  function fail(message) {
    print message
    ++failures
  }
  function top(path) { sub(/\/.*/, "", path); return path }
  function folderOf(path) { return sub(/\/[^\/]*$/, "", path) ? path : "." }
  function baseOf(path) { sub(/.*\//, "", path); return path }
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
  # Whether a list under cmake/, in the folder of the file or in its top folder names it.
  function named(file, base) {
    base = baseOf(file)
    return (("cmake", base) in names) || ((folderOf(file), base) in names) || ((top(file), base) in names)
  }
  function checkInclude(file, header, from, to, test) {
    from = top(file); to = top(header)
    if (!(to in known) || from == "bench" || from == "tests") return
    # Tests take the test support and the records they are made of from any folder.
    test = isTestCode(file)
    if (test && (to == "testing" || to == "tests" || library[header] == "records_core")) return
    if (!((from, to) in may)) {
      fail(file ": includes " header ", a higher layer")
      return
    }
    if (!coreAllows(library[file], header)) {
      fail(file ": a core file includes " header ", which is not in the core")
      return
    }
    if ((from == "filetool" || from == "testing") && (to == "platform" || to == "records") &&
        library[header] !~ /_core$/ && !(test && library[header] == "platform_testing")) {
      fail(file ": includes " header "; " from " takes only the platform and record cores")
      return
    }
    # Outside the platform folder the Linux side is for the program itself and the benchmarks;
    # the scripted devices are for tests.
    if (from != "platform" && to == "platform" && library[header] != "platform_core" &&
        file != "app/main.cc" && file !~ /_bench\.cc$/ && !(test && library[header] == "platform_testing")) {
      fail(file ": includes " header ", which is the Linux side of the platform")
    }
  }
  # A list: every word of a path or a file name in it, kept by the folder it serves (one under
  # cmake/ serves every folder).
  FILENAME ~ /(^|\/)CMakeLists\.txt$|\.cmake$/ {
    owner = FILENAME ~ /^cmake\// ? "cmake" : folderOf(FILENAME)
    gsub(/[^A-Za-z0-9_.+-]+/, " ")
    for (i = 1; i <= NF; ++i) names[owner, $i] = 1
    next
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    header = $0
    sub(/^[^"]*"/, "", header)
    sub(/".*/, "", header)
    checkInclude(FILENAME, header)
  }
  END {
    for (i = 1; i < ARGC; ++i) {
      if (ARGV[i] ~ /\.(cc|h)$/ && !named(ARGV[i])) fail(ARGV[i] ": not named in any CMakeLists.txt source list")
      sources += ARGV[i] ~ /\.(cc|h)$/
    }
    if (failures > 0) {
      print failures " layer rule(s) broken"
      exit 1
    }
    print "layers: " sources " files, every include goes down or stays"
  }
' "${lists[@]}" "${files[@]}"

# The sanitizer build: everything, the whole test suite included, under AddressSanitizer and
# UndefinedBehaviorSanitizer, with libFuzzer's coverage in every library so that the fuzz targets
# can steer by it. `make test` builds it beside the ordinary tree and runs every test in both.
#   cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DMAPLECARDS_SANITIZE=ON
# Included before the folders, so that the flags reach every target.
option(MAPLECARDS_SANITIZE "Build with ASan and UBSan, the fuzz targets and the soak test (needs clang)" OFF)
if(NOT MAPLECARDS_SANITIZE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MAPLECARDS_SANITIZE needs clang++ (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
endif()

# A report stops the run: no finding may scroll past as a warning.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
                    -fsanitize=fuzzer-no-link)
add_link_options(-fsanitize=address,undefined)
# The sanitizers make the slowest test (a long import killed again and again) nine times slower.
set(maplecards_test_timeout 360)
# maplecards-file's own libFuzzer targets come with this build.
set(MAPLECARDS_FUZZ ON)

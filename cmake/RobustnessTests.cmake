# The soak test, and in the sanitizer build (cmake/Sanitize.cmake) the libFuzzer targets with a
# short run of each (ctest label fuzz). Included after the folders, whose libraries these link.
if(NOT MAPLECARDS_BUILD_TESTS)
  return()
endif()

# The whole program under 20,000 random keys and mouse reports.
add_executable(soak_test ${PROJECT_SOURCE_DIR}/tests/soak/soak_test.cc)
target_link_libraries(soak_test PRIVATE mc_app mc_platform_testing mc_test_support GTest::gtest GTest::gtest_main)
add_test(NAME Soak COMMAND soak_test)
set_tests_properties(Soak PROPERTIES TIMEOUT 120)

if(NOT MAPLECARDS_SANITIZE)
  return()
endif()

# What bench/fuzz.sh builds for its long runs: the soak test and every fuzz target.
add_custom_target(robustness_checks DEPENDS soak_test)

# Inputs that make a target fail are kept here; the seeds are only read, never added to.
set(fuzz_artifacts ${PROJECT_BINARY_DIR}/fuzz-artifacts)
file(MAKE_DIRECTORY ${fuzz_artifacts})
# Every append is synced to disk: scratch files go to memory where the machine has that.
if(IS_DIRECTORY /dev/shm)
  set(fuzz_environment TMPDIR=/dev/shm)
endif()

# maplecards_fuzz_run(TARGET RUNS SEEDS...): a fixed number of executions from the seed files,
# with libFuzzer's seed 1, so that every run of the test tries the same inputs. Inputs are kept to
# 4 KiB, where a card or a few records are long done.
function(maplecards_fuzz_run target runs)
  list(JOIN ARGN "," seeds)
  add_test(NAME ${target}_run
           COMMAND ${target} -runs=${runs} -seed=1 -seed_inputs=${seeds} -max_len=4096
                   -artifact_prefix=${fuzz_artifacts}/${target}-)
  set_tests_properties(${target}_run PROPERTIES LABELS fuzz TIMEOUT 120 ENVIRONMENT "${fuzz_environment}")
  add_dependencies(robustness_checks ${target})
endfunction()

# maplecards_fuzz(NAME SOURCE RUNS LIBS...): the libFuzzer target fuzz_NAME from SOURCE and its
# run of RUNS executions from the seeds in tests/fuzz/NAME.
function(maplecards_fuzz name source runs)
  add_executable(fuzz_${name} ${source} ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_check.h)
  target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  file(GLOB seeds CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/${name}/*)
  maplecards_fuzz_run(fuzz_${name} ${runs} ${seeds})
endfunction()

maplecards_fuzz(key_decoder ${PROJECT_SOURCE_DIR}/platform/fuzz_key_decoder.cc 200000 mc_platform_core)
maplecards_fuzz(address_file ${PROJECT_SOURCE_DIR}/records/fuzz_address_file.cc 20000 mc_records_core
                mc_test_support)
maplecards_fuzz(modem_port ${PROJECT_SOURCE_DIR}/modem/fuzz_modem_port.cc 50000 mc_modem mc_platform_testing
                mc_test_support)

# maplecards-file's targets, from the seeds filetool/CMakeLists.txt gives them.
foreach(entry ${filetool_fuzz_entries})
  cmake_path(GET entry STEM target)
  if(TARGET ${target})
    filetool_fuzz_seed_dir(${target} seed_dir)
    file(GLOB seeds LIST_DIRECTORIES false CONFIGURE_DEPENDS ${seed_dir}/*)
    # The card merge reads, stores and merges each input twice: fewer runs fill the same time.
    set(runs 50000)
    if(target STREQUAL fuzz_card_merge)
      set(runs 20000)
    endif()
    maplecards_fuzz_run(${target} ${runs} ${seeds})
  endif()
endforeach()

# maplecards_library(NAME SOURCES... DEPS...): the static library mc_NAME of the listed sources,
# headers included, linking DEPS. Every file is named: a new file that is not listed is not built,
# and the layer check (tests/check_layers.sh) reports it.
function(maplecards_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  add_library(mc_${name} STATIC ${L_SOURCES})
  target_include_directories(mc_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(mc_${name} PUBLIC ${L_DEPS})
  maplecards_optimised_code(mc_${name})
endfunction()

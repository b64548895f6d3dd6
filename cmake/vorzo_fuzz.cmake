# vorzo_fuzz_target(NAME SOURCE file DEPENDS lib... [OPTIONS flag...])
#
# Builds one libFuzzer program from SOURCE (relative to the calling folder)
# when the project is configured with -DVORZO_FUZZ=ON and clang. Its seed
# inputs are the files of seeds/NAME beside the source; scripts/fuzz.sh reads
# the list of programs and seed folders from fuzz_targets.txt in the build
# folder. OPTIONS are libFuzzer limits that replace the script's own time and
# memory limits for this program.
function(vorzo_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPENDS;OPTIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_compile_options(${name} PRIVATE ${VORZO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  list(JOIN ARG_OPTIONS " " options)
  set_property(GLOBAL APPEND PROPERTY VORZO_FUZZ_TARGETS
    "${name} $<TARGET_FILE:${name}> ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name} ${options}")
endfunction()

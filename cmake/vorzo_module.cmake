# vorzo_module(NAME SOURCE_DIR DEPENDS lib...)
#
# Builds every *.cpp of SOURCE_DIR (relative to the calling folder) into the
# static library NAME, and every tests/*_test.cpp of the calling folder into
# the test program NAME_tests, registered with CTest. Headers are included by
# their path from the project root ("base/array.h").
function(vorzo_module name)
  cmake_parse_arguments(ARG "" "SOURCE_DIR" "DEPENDS;TEST_DEPENDS" ${ARGN})
  if(NOT ARG_SOURCE_DIR)
    set(ARG_SOURCE_DIR .)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VORZO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})

  if(VORZO_BUILD_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
    if(tests)
      add_executable(${name}_tests ${tests})
      target_compile_options(${name}_tests PRIVATE ${VORZO_WARNINGS})
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPENDS} GTest::gmock GTest::gtest_main)
      add_test(NAME ${name}_tests COMMAND ${name}_tests --gtest_brief=1)
    endif()
  endif()
endfunction()

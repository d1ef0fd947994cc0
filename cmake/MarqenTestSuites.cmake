# One CTest test per gtest suite instead of one per case. In the sanitizer build starting the test binary costs more
# than most of its cases, so there a suite's cases share one process; the plain build keeps one process per case.
#
# As a function: marqen_discover_test_suites(<target> [ENVIRONMENT <var=value>...] [LABELS <label>...]) lists the
# binary's suites after each build and adds them to the directory's tests.
# As a script (cmake -P), run after the build: writes the add_test calls for the suites of TEST_EXECUTABLE.

if(CMAKE_SCRIPT_MODE_FILE)
  # Listing is no test run: a leak report at its exit would only stop the build.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${TEST_ENVIRONMENT} ${TEST_EXECUTABLE}
                          --gtest_list_tests
                  WORKING_DIRECTORY ${TEST_WORKING_DIRECTORY}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not list the tests of ${TEST_EXECUTABLE} (${status}):\n${listing}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends its name with a dot; its cases are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite ${CMAKE_MATCH_1})
      string(APPEND script
        "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIRECTORY}]==]"
        " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] LABELS [==[${TEST_LABELS}]==])\n")
    endif()
  endforeach()
  file(WRITE ${CTEST_FILE} "${script}")
  return()
endif()

set(MARQEN_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(marqen_discover_test_suites target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT;LABELS" ${ARGN})
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:${target}>
            "-DTEST_ENVIRONMENT=${ARG_ENVIRONMENT}" "-DTEST_LABELS=${ARG_LABELS}"
            -DTEST_WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -DCTEST_FILE=${ctest_file}
            -P ${MARQEN_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # Before the first build there is nothing to list: CTest then says so instead of failing to read the file.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n  include([==[${ctest_file}]==])\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# CTest entries for a GoogleTest program, one per suite: a sanitized test process spends about half a
# second starting and ending (the sanitizers, some ninety shared libraries, the leak check at exit),
# more than most suites' cases take together. Suites named in TAVREL_TESTS_CASE_BY_CASE, whose cases
# take seconds each, keep one entry per case, so that they spread over the processors.
#
# Included by tests/CMakeLists.txt, it defines tavrel_add_test_suites(TARGET LABEL): the entries carry
# the label, a case 300 s at most and a suite 600 s. Until CTest has measured them, the costs that
# order a parallel run say a case of a slow suite takes about three seconds and any other case one.
# Run as a script (cmake -P) after each build of the program, it lists the program's tests and writes
# the entries that the include file made at configure time reads.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests
    WORKING_DIRECTORY ${WORKING_DIRECTORY}
    TIMEOUT 60
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    file(REMOVE ${TESTS_FILE})
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${output}")
  endif()

  string(REPLACE "," ";" CASE_BY_CASE "${CASE_BY_CASE}")
  # Bracket arguments keep names with any characters but "]==]" intact.
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(script "")
  set(suite "")
  set(cases "")
  macro(flush_suite)
    if(suite)
      if(suite IN_LIST CASE_BY_CASE)
        foreach(case ${cases})
          string(APPEND script "add_test([==[${suite}.${case}]==] [==[${PROGRAM}]==] "
            "[==[--gtest_filter=${suite}.${case}]==])\n"
            "set_tests_properties([==[${suite}.${case}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
            "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] LABELS ${LABEL} TIMEOUT 300 COST 3)\n")
        endforeach()
      else()
        # A case that skips shows in the output; the entry passes when the others do.
        list(LENGTH cases count)
        string(APPEND script "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
          "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
          "LABELS ${LABEL} TIMEOUT 600 COST ${count})\n")
      endif()
    endif()
    set(cases "")
  endmacro()
  foreach(line ${lines})
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
      flush_suite()
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ #]+)( .*)?$")
      list(APPEND cases "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  flush_suite()
  file(WRITE ${TESTS_FILE} "${script}")
  return()
endif()

set(TAVREL_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(tavrel_add_test_suites target label)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(tests_file ${base}_suites.cmake)
  set(include_file ${base}_suites_include.cmake)
  string(REPLACE ";" "," case_by_case "${TAVREL_TESTS_CASE_BY_CASE}")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND}
      -D PROGRAM=$<TARGET_FILE:${target}>
      -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
      -D TESTS_FILE=${tests_file}
      -D CASE_BY_CASE=${case_by_case}
      -D LABEL=${label}
      -P ${TAVREL_TEST_SUITES_SCRIPT}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS [==[${tests_file}]==])\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Run by ctest before the tests (a test include file): lists the tests of one test program and
# registers one ctest test per suite, "<Suite>.*", which runs that suite in one process. Used for
# the programs whose tests take well under a second each, where starting a sanitized process per
# test would cost more than the tests. Set before including: CAROMBLE_SUITES_BINARY,
# CAROMBLE_SUITES_LAUNCHER (what each test runs the program through: it fails a run that did not reach
# its end), CAROMBLE_SUITES_SECONDS_PER_TEST (the hang guard grows with the suite) and
# CAROMBLE_SUITES_MIN_SECONDS.
execute_process(COMMAND "${CAROMBLE_SUITES_BINARY}" --gtest_list_tests
                OUTPUT_VARIABLE _listing RESULT_VARIABLE _result TIMEOUT 120)
if(NOT _result EQUAL 0)
  # A program that cannot list its tests fails as one test, so the run does not pass without it.
  get_filename_component(_program "${CAROMBLE_SUITES_BINARY}" NAME)
  add_test("${_program}.list" "${CAROMBLE_SUITES_LAUNCHER}" "${CAROMBLE_SUITES_BINARY}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suite "")
set(_suites "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*\\.)")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    set(_count_${_suite} 0)
  elseif(_line MATCHES "^  [^ ]" AND NOT _suite STREQUAL "")
    math(EXPR _count_${_suite} "${_count_${_suite}} + 1")
  endif()
endforeach()
foreach(_suite IN LISTS _suites)
  math(EXPR _timeout "${_count_${_suite}} * ${CAROMBLE_SUITES_SECONDS_PER_TEST}")
  if(_timeout LESS CAROMBLE_SUITES_MIN_SECONDS)
    set(_timeout ${CAROMBLE_SUITES_MIN_SECONDS})
  endif()
  add_test("${_suite}*" "${CAROMBLE_SUITES_LAUNCHER}" "${CAROMBLE_SUITES_BINARY}" "--gtest_filter=${_suite}*")
  set_tests_properties("${_suite}*" PROPERTIES TIMEOUT ${_timeout})
endforeach()

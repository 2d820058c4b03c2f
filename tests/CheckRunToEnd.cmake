# Run by ctest as a test (cmake -P): every test registered in the build folder runs its program
# through run-to-end.sh, so that none passes by ending its process with exit code 0 before its end.
# Set: CAROMBLE_CTEST, CAROMBLE_BUILD_FOLDER, CAROMBLE_RUN_TO_END.
execute_process(COMMAND "${CAROMBLE_CTEST}" --show-only=json-v1 WORKING_DIRECTORY "${CAROMBLE_BUILD_FOLDER}"
                OUTPUT_VARIABLE _json RESULT_VARIABLE _result TIMEOUT 600)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests: ${_result}")
endif()
string(JSON _count LENGTH "${_json}" tests)
set(_checked 0)
set(_bare "")
math(EXPR _last "${_count} - 1")
foreach(_index RANGE ${_last})
  string(JSON _name GET "${_json}" tests ${_index} name)
  string(JSON _program GET "${_json}" tests ${_index} command 0)
  if(NOT _program STREQUAL CAROMBLE_RUN_TO_END)
    list(APPEND _bare "${_name} (${_program})")
  endif()
  math(EXPR _checked "${_checked} + 1")
endforeach()
if(_bare)
  list(JOIN _bare "\n  " _bare)
  message(FATAL_ERROR "These tests run their program without run-to-end.sh:\n  ${_bare}")
endif()
message(STATUS "${_checked} tests, each run through run-to-end.sh")
# This run has reached its end, as a test program's does.
if(DEFINED ENV{TEST_PREMATURE_EXIT_FILE})
  file(REMOVE "$ENV{TEST_PREMATURE_EXIT_FILE}")
endif()

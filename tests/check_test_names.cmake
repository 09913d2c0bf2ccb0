# Fails unless every test of the build tree BUILD has a name a person can
# read and type (letters, digits and . _ / - only, and at most LONGEST
# characters), the same in two listings: a name made of a row's bytes
# changes from run to run and cannot be given to ctest -R.
foreach(listing first second)
  # Listed without ctest's commands around a run, which would empty the
  # skip notes of the run this test is part of.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env CHESSBOARD_LISTING_TESTS=1 "${CTEST}" --test-dir "${BUILD}" -N
                  OUTPUT_VARIABLE ${listing} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ctest cannot list the tests of ${BUILD}")
  endif()
endforeach()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two listings of the tests differ")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" tests "${first}")
if(NOT tests)
  message(FATAL_ERROR "no test is listed")
endif()
set(unreadable "")
foreach(test IN LISTS tests)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${test}")
  string(LENGTH "${name}" length)
  if(NOT name MATCHES "^[A-Za-z0-9._/-]+$" OR length GREATER LONGEST)
    string(APPEND unreadable "\n  ${name}")
  endif()
endforeach()
if(unreadable)
  message(FATAL_ERROR "test names that cannot be read or typed:${unreadable}")
endif()

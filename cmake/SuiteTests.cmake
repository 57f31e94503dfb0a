# Lists a test program's suites to CTest, one test each: run as a script
# after the program is linked.
#   cmake -D TEST_EXECUTABLE=<program> -D CTEST_FILE=<file to write>
#         -D TEST_ENVIRONMENT=<VAR=value> [-DSERIAL_SUITES=<suite,...>]
#         [-DSHARDED_SUITES=<suite=parts,...>] -P SuiteTests.cmake
# A sharded suite is split into that many tests ("<suite>/part-<i>"), each
# running every parts-th of its cases (GoogleTest's sharding), so that a long
# suite of independent cases runs side by side with itself.
# A suite's cases run in one process: the database engine loads once a
# suite, not once a case (half a second each), and a failure still names its
# suite and, in its output, its case.
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_FILE "${CTEST_FILE}.list"
  RESULT_VARIABLE listed
  TIMEOUT 60)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests: ${listed}")
endif()
# A suite's line starts at the margin and ends its name with a dot; its cases
# are indented below it.
file(STRINGS "${CTEST_FILE}.list" heads REGEX "^[A-Za-z_][A-Za-z0-9_/]*\\.")
set(script "")
string(REPLACE "," ";" SERIAL_SUITES "${SERIAL_SUITES}")
string(REPLACE "," ";" SHARDED_SUITES "${SHARDED_SUITES}")
foreach(head IN LISTS heads)
  string(REGEX REPLACE "\\..*" "" suite "${head}")
  set(parts 0)
  foreach(sharded IN LISTS SHARDED_SUITES)
    if(sharded MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
      set(parts ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(parts GREATER 1)
    math(EXPR last "${parts} - 1")
    foreach(part RANGE ${last})
      string(APPEND script
        "add_test([==[${suite}/part-${part}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}/part-${part}]==] PROPERTIES ENVIRONMENT "
        "[==[${TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${parts};GTEST_SHARD_INDEX=${part}]==])\n")
    endforeach()
    continue()
  endif()
  string(APPEND script
    "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
  list(FIND SERIAL_SUITES "${suite}" serial)
  if(serial GREATER -1)
    string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES RUN_SERIAL TRUE)\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")

# cmake -DPROGRAM=<test program> -DFILTER=<its tests' filters> -P CheckGroupFilters.cmake
# Fails when the program holds a case that none of its tests' filters select.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests "--gtest_filter=-${FILTER}"
                OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status})")
endif()
string(STRIP "${listed}" listed)
if(NOT listed STREQUAL "")
  message(FATAL_ERROR "cases no test of ${PROGRAM} runs:\n${listed}")
endif()

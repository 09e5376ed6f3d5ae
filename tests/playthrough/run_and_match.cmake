# Runs CMD with ARGS and checks both its exit code (EXPECT_EXIT) and that its output holds
# EXPECT_OUTPUT; ctest's own regular-expression checks ignore the exit code. ARGS are
# separated by '|' so that they pass through ctest's command line whole.
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${CMD} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT rc EQUAL EXPECT_EXIT)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT_EXIT}:\n${all}")
endif()
string(FIND "${all}" "${EXPECT_OUTPUT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the output does not hold \"${EXPECT_OUTPUT}\":\n${all}")
endif()
message(STATUS "${all}")

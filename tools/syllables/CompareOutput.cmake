# Runs TOOL and fails unless what it writes equals the file DATA.
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE written RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed with ${rc}")
endif()
file(READ ${DATA} committed)
if(NOT written STREQUAL committed)
  message(FATAL_ERROR "${DATA} is not what ${TOOL} writes; run it again and commit its output")
endif()

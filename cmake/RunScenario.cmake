# cmake -DGRIDMERE=<exe> -DSCENARIO=<file> -DOUT=<folder> [-DSTATUS=<n>] [-DMESSAGE=<regex>]
#       -P RunScenario.cmake
# Runs one scenario and checks its exit status and, for failing ones, the message.
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
file(REMOVE_RECURSE "${OUT}")
execute_process(
  COMMAND "${GRIDMERE}" run "${SCENARIO}" --out "${OUT}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED MESSAGE AND NOT err MATCHES "${MESSAGE}")
  message(FATAL_ERROR "stderr does not match \"${MESSAGE}\":\n${err}")
endif()
message(STATUS "${SCENARIO}: exit ${status}")

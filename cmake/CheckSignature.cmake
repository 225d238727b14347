# cmake -DGRIDMERE=<exe> -DSCENARIO=<file> -DOUT=<folder> -DCANONICAL=<text> -P CheckSignature.cmake
# Runs the scenario and checks that the signature id in its dump is the first 16 hex digits
# of SHA-256 of the canonical string written by hand for the same displays.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${GRIDMERE}" run "${SCENARIO}" --out "${OUT}"
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the scenario failed (${status}): ${err}")
endif()
file(READ "${OUT}/signature.json" dump)
string(JSON id GET "${dump}" signature id)
string(SHA256 digest "${CANONICAL}")
string(SUBSTRING "${digest}" 0 16 expected)
if(NOT id STREQUAL expected)
  message(FATAL_ERROR "signature id ${id}, expected ${expected} for \"${CANONICAL}\"")
endif()
message(STATUS "signature ${id} = sha256(\"${CANONICAL}\")[0:16]")

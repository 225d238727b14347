# cmake -DGRIDMERE=<exe> -DOUT=<folder> -P RunDemo.cmake
# Runs `gridmere demo` and checks that its dump parses with the members programs rely on
# and that every shot it names is a PNG file.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${GRIDMERE}" demo --out "${OUT}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gridmere demo exited ${status}\n${out}\n${err}")
endif()
file(READ "${OUT}/after.json" dump)
foreach(member time displays windows signature gridmere log)
  string(JSON type ERROR_VARIABLE problem TYPE "${dump}" ${member})
  if(problem)
    message(FATAL_ERROR "the dump has no member ${member}: ${problem}")
  endif()
endforeach()
file(GLOB shots "${OUT}/*.png")
foreach(shot IN LISTS shots)
  file(READ "${shot}" magic LIMIT 8 HEX)
  if(NOT magic STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${shot} is not a PNG file")
  endif()
endforeach()
message(STATUS "demo: ${out}")

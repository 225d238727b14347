# cmake -DLAYER=<layer> -DWORK=<scratch folder> -DCHECK=<CheckLayer.cmake> -P ProveLayer.cmake
# Proves the include check of one layer against the table in Layers.cmake: a source that
# includes a header of any layer the layer may not see is refused, in each spelling of an
# include, and a source that includes only the layers it may see (and its own) passes.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Layers.cmake)
gridmere_forbidden_layers(${LAYER} forbidden)

# check(<expected result: pass|refuse> <include line>)
function(check expected line)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/Probe.cpp" "// A source of the ${LAYER} layer.\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DDIR=${WORK} -DLAYER=${LAYER} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(expected STREQUAL "refuse" AND status EQUAL 0)
    message(FATAL_ERROR "the ${LAYER} check let through: ${line}")
  elseif(expected STREQUAL "pass" AND NOT status EQUAL 0)
    message(FATAL_ERROR "the ${LAYER} check refused: ${line}")
  endif()
endfunction()

foreach(other IN LISTS forbidden)
  check(refuse "#include \"${other}/Header.hpp\"")
  check(refuse "#include <${other}/Header.hpp>")
  check(refuse "  #  include \"../${other}/Header.hpp\"")
endforeach()
foreach(other IN LISTS GRIDMERE_LAYER_${LAYER} LAYER)
  check(pass "#include \"${other}/Header.hpp\"")
endforeach()
list(LENGTH forbidden count)
message(STATUS "${LAYER}: ${count} forbidden layers refused")

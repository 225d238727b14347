# Shared compile settings and the layer rule of the source tree.

add_library(gridmere_options INTERFACE)
target_compile_options(gridmere_options INTERFACE -Wall -Wextra -Wpedantic)
if(GRIDMERE_WERROR)
  target_compile_options(gridmere_options INTERFACE -Werror)
endif()
if(GRIDMERE_SANITIZE)
  # -fsanitize=undefined leaves out float-to-integer overflow (a double out of an int's
  # range is undefined, and numbers from scenario and profiles files can be anything), so
  # it is named on its own; gcc and clang both know it.
  set(GRIDMERE_SANITIZERS address,undefined,float-cast-overflow)
  target_compile_options(gridmere_options INTERFACE
    -fsanitize=${GRIDMERE_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(gridmere_options INTERFACE -fsanitize=${GRIDMERE_SANITIZERS})
endif()
if(GRIDMERE_TSAN)
  # ThreadSanitizer cannot share a process with AddressSanitizer, so it is a build of its own.
  if(GRIDMERE_SANITIZE OR GRIDMERE_FUZZ)
    message(FATAL_ERROR "GRIDMERE_TSAN cannot be combined with GRIDMERE_SANITIZE or GRIDMERE_FUZZ")
  endif()
  target_compile_options(gridmere_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(gridmere_options INTERFACE -fsanitize=thread)
endif()
if(GRIDMERE_FUZZ)
  # A fuzzing build (clang) instruments everything it compiles for libFuzzer's coverage and
  # checks it with the address and undefined-behaviour sanitizers; the fuzz targets add
  # libFuzzer's own main.
  target_compile_options(gridmere_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(gridmere_options INTERFACE -fsanitize=address,undefined)
endif()

include(Layers)

# gridmere_layer(<target> <layer>)
# Fails the build of <target> when one of its sources or headers includes a header from
# a layer that the table in Layers.cmake does not allow <layer> to see. The check runs
# before the target compiles, on every build.
function(gridmere_layer target layer)
  get_target_property(dir ${target} SOURCE_DIR)
  add_custom_target(${target}_layer_check
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DLAYER=${layer}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayer.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_dependencies(${target} ${target}_layer_check)
endfunction()

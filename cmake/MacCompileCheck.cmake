# The compile check of the macOS adapter on a machine without an Apple SDK: every Objective-C++
# source compiled by clang against GNUstep's Foundation and AppKit headers, our declarations
# of the C frameworks (src/macos/sdk) and of what GNUstep lacks (src/macos/gnustep/Missing.h),
# with warnings as errors; then clang's static analyzer over the adapter with the
# CoreFoundation and Cocoa retain-count checkers, where any finding fails the build.
#
# The sources are written for ARC and compiled with it here too. Debian has no libobjc2, and
# the one inline function of gcc's runtime header that ARC refuses is compiled over the
# runtime's object struct (src/macos/gnustep/objc/runtime.h); so the analyzer judges retain
# counts by ARC's rules, as on a Mac.

find_path(GRIDMERE_GNUSTEP_INCLUDE Foundation/Foundation.h PATHS /usr/include/GNUstep
  DOC "GNUstep's headers (libgnustep-gui-dev)")
find_file(GRIDMERE_BLOCK_HEADER Block.h DOC "the blocks runtime's header (libblocksruntime-dev)")
if(NOT GRIDMERE_GNUSTEP_INCLUDE OR NOT GRIDMERE_BLOCK_HEADER)
  message(FATAL_ERROR "GRIDMERE_MACOS_COMPILE_CHECK needs GNUstep's headers and the blocks "
                      "runtime: apt-get install libgnustep-gui-dev libblocksruntime-dev "
                      "(scripts/setup.sh does)")
endif()
# GNUstep's headers include <objc/objc.h>, which Debian ships with gcc's Objective-C runtime.
execute_process(COMMAND gcc -print-file-name=include OUTPUT_VARIABLE GRIDMERE_GCC_INCLUDE
  OUTPUT_STRIP_TRAILING_WHITESPACE)

set(GRIDMERE_MACOS_CHECK_FLAGS
  -fobjc-arc -fobjc-runtime=gnustep-2.0 -fblocks -fobjc-exceptions
  -fconstant-string-class=NSConstantString
  -DGNUSTEP -DGNUSTEP_BASE_LIBRARY=1 -DGNU_GUI_LIBRARY=1 -DGNU_RUNTIME=1
  -Wall -Wextra -Werror)
set(GRIDMERE_MACOS_CHECK_INCLUDES
  -I${PROJECT_SOURCE_DIR}/src
  -isystem ${PROJECT_SOURCE_DIR}/src/macos/gnustep
  -isystem ${GRIDMERE_GNUSTEP_INCLUDE}
  -isystem ${GRIDMERE_GCC_INCLUDE})

# gridmere_macos_compile_check(<target> [LAYER <layer>] SOURCES <sources...>
#                              [INCLUDES <folders...>] [ANALYZE <sources...>])
# Compiles the sources (.mm as Objective-C++ with clang, .cpp with the C++ compiler) into an
# object library that is never linked, under <layer>'s include rule, and analyzes ANALYZE.
function(gridmere_macos_compile_check target)
  cmake_parse_arguments(ARG "" "LAYER" "SOURCES;INCLUDES;ANALYZE" ${ARGN})
  add_library(${target} OBJECT ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES OBJCXX_STANDARD 20 OBJCXX_STANDARD_REQUIRED ON
                                             OBJCXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:OBJCXX>:${GRIDMERE_MACOS_CHECK_FLAGS}>)
  target_link_libraries(${target} PRIVATE gridmere_options)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${ARG_INCLUDES})
  target_include_directories(${target} SYSTEM PRIVATE ${PROJECT_SOURCE_DIR}/src/macos/gnustep
                             ${GRIDMERE_GNUSTEP_INCLUDE} ${GRIDMERE_GCC_INCLUDE})
  if(ARG_LAYER)
    gridmere_layer(${target} ${ARG_LAYER})
  endif()

  set(stamps "")
  foreach(source IN LISTS ARG_ANALYZE)
    get_filename_component(name ${source} NAME)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/analyzed/${name}.stamp)
    if(source MATCHES "\\.mm$")
      set(language -x objective-c++ ${GRIDMERE_MACOS_CHECK_FLAGS})
    else()
      set(language -x c++ -Wall -Wextra -Werror)
    endif()
    set(extra "")
    foreach(folder IN LISTS ARG_INCLUDES)
      list(APPEND extra -I${folder})
    endforeach()
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_OBJCXX_COMPILER} --analyze -std=c++20 ${language}
              ${GRIDMERE_MACOS_CHECK_INCLUDES} ${extra}
              -Xclang -analyzer-checker=osx.coreFoundation.CFRetainRelease,osx.cocoa.RetainCount
              -Xclang -analyzer-werror
              -o ${CMAKE_CURRENT_BINARY_DIR}/analyzed/${name}.plist
              ${CMAKE_CURRENT_SOURCE_DIR}/${source}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${source} ${target}
      IMPLICIT_DEPENDS CXX ${CMAKE_CURRENT_SOURCE_DIR}/${source}
      COMMENT "Analyzing ${name} (CoreFoundation and Cocoa retain counts)"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(${target}_analyze ALL DEPENDS ${stamps})
endfunction()

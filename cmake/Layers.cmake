# The layers of src/ and the layers each may include besides itself: the single source of
# the include rule. Every layer's library checks its sources against it before it compiles
# (gridmere_layer in GridmereTargets.cmake), and tests/layers proves, for every layer, that
# an include of each layer it may not see is refused. Plain set() calls only: the check
# scripts read this file in script mode.
#
# Above the line, the product: nothing there sees the simulated desktop, the renderer,
# the host's adapters, the scenario language or the executable.
set(GRIDMERE_LAYER_platform "")
set(GRIDMERE_LAYER_core platform)
set(GRIDMERE_LAYER_accessibility core platform)
set(GRIDMERE_LAYER_display core platform)
set(GRIDMERE_LAYER_ui core platform)
set(GRIDMERE_LAYER_app ui display accessibility core platform)
# Below the line.
# The real Mac's adapters implement the ports over the system's frameworks and see nothing
# else: not the simulated desktop, not the host's disk, not the renderer.
set(GRIDMERE_LAYER_macos platform)
# Gridmere.app's entry: the product on the real Mac's adapters.
set(GRIDMERE_LAYER_macapp app ui display accessibility core platform macos)
set(GRIDMERE_LAYER_host platform)
set(GRIDMERE_LAYER_sim host platform)
# The renderer reads the simulated desktop's state to draw it.
set(GRIDMERE_LAYER_render sim platform)
# The scenario language drives Gridmere on the simulated desktop, draws shots and writes
# the run's files through the host's atomic writes.
set(GRIDMERE_LAYER_scenario app ui display accessibility core platform sim render host)
# The interactive host: the scenario language's desktop in a real window.
set(GRIDMERE_LAYER_play scenario app sim render platform)
set(GRIDMERE_LAYER_cli scenario play)

set(GRIDMERE_LAYERS
  platform core accessibility display ui app macos macapp host sim render scenario play cli)

# gridmere_forbidden_layers(<layer> <out-var>): the layers <layer> may not include.
function(gridmere_forbidden_layers layer out)
  if(NOT DEFINED GRIDMERE_LAYER_${layer})
    message(FATAL_ERROR "${layer} is not a layer of src/ (see cmake/Layers.cmake)")
  endif()
  set(forbidden "")
  foreach(other IN LISTS GRIDMERE_LAYERS)
    # list(FIND) rather than IN_LIST: script mode runs without the project's policies.
    list(FIND GRIDMERE_LAYER_${layer} ${other} allowed)
    if(NOT other STREQUAL layer AND allowed EQUAL -1)
      list(APPEND forbidden ${other})
    endif()
  endforeach()
  set(${out} ${forbidden} PARENT_SCOPE)
endfunction()

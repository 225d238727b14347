# cmake -DSOURCE=<tree> -DWORK=<scratch folder> -DPYTHON=<python3> -P CheckMacConfigure.cmake
# Configures a Mac build (GRIDMERE_MACOS_APP) off a Mac: it must stop, saying an Apple SDK is
# needed, before it looks for anything else, and leave behind an Info.plist that a property-
# list reader accepts with the bundle's identity, its being an agent (no Dock icon) and its
# minimum macOS.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -DGRIDMERE_MACOS_APP=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "a Mac build configured without an Apple SDK")
endif()
if(NOT err MATCHES "needs an Apple SDK")
  message(FATAL_ERROR "configure failed, but not for want of an Apple SDK:\n${err}")
endif()
foreach(dependency Cairo cairo Pango pango SDL2 CLI11)
  if("${out}${err}" MATCHES "${dependency}")
    message(FATAL_ERROR "a Mac build looked for ${dependency}:\n${out}\n${err}")
  endif()
endforeach()

set(plist ${WORK}/macapp/Info.plist)
execute_process(COMMAND ${PYTHON} -c [=[
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    info = plistlib.load(f)
expected = {
    "CFBundleIdentifier": "com.gridmere.Gridmere",
    "CFBundleExecutable": "Gridmere",
    "CFBundlePackageType": "APPL",
    "LSUIElement": True,
    "LSMinimumSystemVersion": "11.0",
}
for key, value in expected.items():
    if info.get(key) != value or type(info.get(key)) is not type(value):
        sys.exit(f"{key} is {info.get(key)!r}, expected {value!r}")
for key in ("CFBundleShortVersionString", "CFBundleVersion"):
    if not isinstance(info.get(key), str) or "@" in info[key] or not info[key]:
        sys.exit(f"{key} is {info.get(key)!r}")
]=] ${plist} RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${plist}: ${problem}")
endif()
message(STATUS "configure stopped for the Apple SDK; ${plist} is valid")

# Gridmere.app: the bundle's Info.plist, written before anything else of a Mac build is looked
# for, so that it can be checked on any machine; then the check that an Apple SDK is there.
configure_file(${PROJECT_SOURCE_DIR}/src/macapp/Info.plist.in
               ${PROJECT_BINARY_DIR}/macapp/Info.plist @ONLY)
set(GRIDMERE_INFO_PLIST ${PROJECT_BINARY_DIR}/macapp/Info.plist)

if(NOT APPLE)
  message(FATAL_ERROR
    "GRIDMERE_MACOS_APP builds Gridmere.app, which needs an Apple SDK: configure on a Mac with "
    "Xcode or the Command Line Tools (scripts/macos-build.sh). Wrote ${GRIDMERE_INFO_PLIST}.")
endif()

# The deployment target (macOS 11) is set before project(); ScreenCaptureKit is linked weakly
# and used from macOS 14 only.
enable_language(OBJCXX)
set(CMAKE_OBJCXX_STANDARD 20)
set(CMAKE_OBJCXX_STANDARD_REQUIRED ON)

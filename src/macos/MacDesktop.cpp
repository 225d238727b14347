#include "macos/MacDesktop.hpp"

namespace gridmere::macos {

// The adapters are built in the order GRIDMERE_PORTS lists them: -Wreorder holds the list
// below to it, and an adapter left out does not compile.
#define GRIDMERE_MAC_DESKTOP_BUNDLE(Type, member) member##_,
MacDesktop::MacDesktop(std::optional<std::filesystem::path> filesRoot)
    : runLoop_(), accessibility_(), windowList_(), displays_(), screens_(), preferences_(),
      fileSystem_(std::move(filesRoot)), log_(), workspace_(), permissions_(), panels_(runLoop_),
      events_(), hotKeys_(), application_(), statusBar_(log_), windowCapture_(), images_(),
      background_(), platform_{GRIDMERE_PORTS(GRIDMERE_MAC_DESKTOP_BUNDLE)} {}
#undef GRIDMERE_MAC_DESKTOP_BUNDLE

} // namespace gridmere::macos

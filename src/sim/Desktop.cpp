#include "sim/Desktop.hpp"

namespace gridmere::sim {

// The adapters are built in the order GRIDMERE_PORTS lists them: -Wreorder holds the list
// below to it, and an adapter left out does not compile. How each is wired is its own.
#define GRIDMERE_DESKTOP_BUNDLE(Type, member) member##_,
Desktop::Desktop(std::filesystem::path root)
    : runLoop_(counter_), accessibility_(world_, counter_, runLoop_), windowList_(world_, counter_),
      displays_(world_, counter_), screens_(world_, counter_, runLoop_), preferences_(counter_),
      fileSystem_(counter_, std::move(root)), log_(counter_, [this] { return runLoop_.now(); }),
      workspace_(world_, counter_), permissions_(world_, counter_),
      panels_(world_, counter_, runLoop_), events_(world_, counter_, runLoop_, panels_),
      hotKeys_(counter_, runLoop_), application_(world_, counter_),
      statusBar_(world_, counter_, runLoop_), windowCapture_(world_, counter_), images_(counter_),
      background_(counter_, runLoop_, windowCapture_), platform_{GRIDMERE_PORTS(
                                                           GRIDMERE_DESKTOP_BUNDLE)} {
    events_.setStatusBar(&statusBar_);
    events_.setHotKeys(&hotKeys_);
    // The system's own later steps (a display coming back in stages, repeated notices,
    // windows put back) run on the main run loop's virtual clock, like everything else.
    world_.setScheduler([this](double delay, std::function<void()> work) {
        runLoop_.postAfter(delay, std::move(work)).release();
    });
}
#undef GRIDMERE_DESKTOP_BUNDLE

} // namespace gridmere::sim

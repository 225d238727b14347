#include "sim/Desktop.hpp"

namespace gridmere::sim {

Desktop::Desktop(std::filesystem::path root)
    : runLoop_(counter_), accessibility_(world_, counter_, runLoop_), windowList_(world_, counter_),
      displays_(world_, counter_), screens_(world_, counter_, runLoop_), preferences_(counter_),
      fileSystem_(counter_, std::move(root)), log_(counter_, [this] { return runLoop_.now(); }),
      workspace_(world_, counter_), permissions_(world_, counter_),
      panels_(world_, counter_, runLoop_), events_(world_, counter_, runLoop_, panels_),
      application_(world_, counter_), statusBar_(world_, counter_, runLoop_),
      windowCapture_(world_, counter_), images_(counter_),
      background_(counter_, runLoop_), platform_{accessibility_, windowList_, displays_,
                                                 screens_,       runLoop_,    preferences_,
                                                 fileSystem_,    log_,        workspace_,
                                                 permissions_,   events_,     application_,
                                                 panels_,        statusBar_,  windowCapture_,
                                                 images_,        background_} {
    events_.setStatusBar(&statusBar_);
    // The system's own later steps (a display coming back in stages, repeated notices,
    // windows put back) run on the main run loop's virtual clock, like everything else.
    world_.setScheduler([this](double delay, std::function<void()> work) {
        runLoop_.postAfter(delay, std::move(work)).release();
    });
}

} // namespace gridmere::sim

#pragma once

#include "platform/Accessibility.hpp"
#include "platform/Application.hpp"
#include "platform/BackgroundWork.hpp"
#include "platform/Displays.hpp"
#include "platform/Events.hpp"
#include "platform/FileSystem.hpp"
#include "platform/Images.hpp"
#include "platform/Log.hpp"
#include "platform/Panels.hpp"
#include "platform/Permissions.hpp"
#include "platform/Preferences.hpp"
#include "platform/RunLoop.hpp"
#include "platform/StatusBar.hpp"
#include "platform/WindowCapture.hpp"
#include "platform/WindowList.hpp"
#include "platform/Workspace.hpp"

namespace gridmere {

// The operating-system services the product uses, handed to each service at construction.
struct Platform {
    Accessibility& accessibility;
    WindowList& windowList;
    Displays& displays;
    Screens& screens;
    RunLoop& runLoop;
    Preferences& preferences;
    FileSystem& fileSystem;
    Log& log;
    Workspace& workspace;
    Permissions& permissions;
    Events& events;
    Application& application;
    Panels& panels;
    StatusBar& statusBar;
    WindowCapture& windowCapture;
    Images& images;
    BackgroundWork& background;
};

} // namespace gridmere

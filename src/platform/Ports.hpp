#pragma once

#include "platform/Accessibility.hpp"
#include "platform/Application.hpp"
#include "platform/BackgroundWork.hpp"
#include "platform/Displays.hpp"
#include "platform/Events.hpp"
#include "platform/FileSystem.hpp"
#include "platform/HotKeys.hpp"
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

// Every port the product is given, once: PORT(Type, member) for each, where Type is the
// interface and member the name a Platform bundle gives it. The Platform bundle, each
// adapter's desktop and the per-port call totals of a dump are all spelled from this one
// list, so a new port is a row here (and its header above) plus its adapters.
//
// The order is the order an adapter is built in: an adapter may be handed the ones above
// it, so the run loop, on which nearly every other service schedules its work, comes first
// and the panels come before the events that deliver to them.
#define GRIDMERE_PORTS(PORT)                                                                       \
    PORT(RunLoop, runLoop)                                                                         \
    PORT(Accessibility, accessibility)                                                             \
    PORT(WindowList, windowList)                                                                   \
    PORT(Displays, displays)                                                                       \
    PORT(Screens, screens)                                                                         \
    PORT(Preferences, preferences)                                                                 \
    PORT(FileSystem, fileSystem)                                                                   \
    PORT(Log, log)                                                                                 \
    PORT(Workspace, workspace)                                                                     \
    PORT(Permissions, permissions)                                                                 \
    PORT(Panels, panels)                                                                           \
    PORT(Events, events)                                                                           \
    PORT(HotKeys, hotKeys)                                                                         \
    PORT(Application, application)                                                                 \
    PORT(StatusBar, statusBar)                                                                     \
    PORT(WindowCapture, windowCapture)                                                             \
    PORT(Images, images)                                                                           \
    PORT(BackgroundWork, background)

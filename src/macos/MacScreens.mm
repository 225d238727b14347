// The Screens port: NSScreen and the screen-parameters notification, on the main thread.

#include "macos/CFValues.hpp"
#import "macos/Cocoa.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

namespace gridmere::macos {

namespace {

// A screen as a value. Its device description holds NSValues (sizes, resolutions) besides
// the numbers; only what a property list can hold comes through, which keeps NSScreenNumber.
Screen screenValue(NSScreen* screen) {
    Screen value{rectFromNS(screen.frame), rectFromNS(screen.visibleFrame), {}};
    if (auto description = plistFromCF((__bridge CFTypeRef)screen.deviceDescription))
        if (const auto* entries = description->asDictionary())
            value.deviceDescription = *entries;
    return value;
}

} // namespace

std::vector<Screen> MacScreens::screens() {
    std::vector<Screen> screens;
    for (NSScreen* screen in [NSScreen screens])
        screens.push_back(screenValue(screen));
    return screens;
}

std::optional<Screen> MacScreens::mainScreen() {
    NSScreen* screen = [NSScreen mainScreen];
    if (!screen)
        return std::nullopt;
    return screenValue(screen);
}

Registration MacScreens::addScreenParametersObserver(std::function<void()> block) {
    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    id observer = [center addObserverForName:NSApplicationDidChangeScreenParametersNotification
                                      object:nil
                                       queue:[NSOperationQueue mainQueue]
                                  usingBlock:^(NSNotification* notification) {
                                      (void)notification;
                                      block();
                                  }];
    return Registration(
        [observer] { [[NSNotificationCenter defaultCenter] removeObserver:observer]; });
}

} // namespace gridmere::macos

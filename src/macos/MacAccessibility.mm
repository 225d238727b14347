// The Accessibility port: AXUIElement calls, through the pure part's ownership of every +1
// reference (Copies.cpp), with no call ever sent to this process's own elements.

#include "macos/AXValues.hpp"
#import "macos/Cocoa.h"
#include "macos/Copies.hpp"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

#include <unistd.h>

namespace gridmere::macos {

namespace {

// Whether one of this application's own visible windows is the frontmost window at the point
// (accessibility coordinates). The accessibility server answers a position query by asking
// the application there; when that is this process, whose main thread is the one waiting,
// the call can only end in the messaging timeout.
bool ownWindowAt(float x, float y) {
    NSScreen* primary = [NSScreen screens].firstObject;
    if (!primary)
        return false;
    const Point cocoa = flippedVertically(Point{x, y}, primary.frame.size.height);
    const NSInteger number = [NSWindow windowNumberAtPoint:NSMakePoint(cocoa.x, cocoa.y)
                               belowWindowWithWindowNumber:0];
    NSWindow* window = [NSApp windowWithWindowNumber:number];
    return window != nil && [window isVisible];
}

} // namespace

bool MacAccessibility::isOwn(const AXElement& element) {
    pid_t pid = 0;
    return AXUIElementGetPid(axRef(element), &pid) == kAXErrorSuccess && pid == getpid();
}

bool MacAccessibility::isProcessTrustedWithOptions(bool prompt) {
    return macos::isProcessTrustedWithOptions(prompt);
}

bool MacAccessibility::isProcessTrusted() {
    return AXIsProcessTrusted();
}

AXElement MacAccessibility::createApplication(std::int32_t pid) {
    return adoptElement(AXUIElementCreateApplication(pid));
}

AXElement MacAccessibility::createSystemWide() {
    return adoptElement(AXUIElementCreateSystemWide());
}

AXError MacAccessibility::setMessagingTimeout(const AXElement& element, float seconds) {
    if (!axRef(element))
        return AXError::illegalArgument;
    return axErrorFromCode(AXUIElementSetMessagingTimeout(axRef(element), seconds));
}

AXCopyResult MacAccessibility::copyAttributeValue(const AXElement& element,
                                                  std::string_view attribute) {
    if (isOwn(element))
        return {AXError::cannotComplete, std::nullopt};
    return macos::copyAttributeValue(axRef(element), attribute);
}

AXError MacAccessibility::setAttributeValue(const AXElement& element, std::string_view attribute,
                                            const AXAttributeValue& value) {
    if (isOwn(element))
        return AXError::cannotComplete;
    return macos::setAttributeValue(axRef(element), attribute, value);
}

AXElementAtResult MacAccessibility::copyElementAtPosition(const AXElement& systemWide, float x,
                                                          float y) {
    if (ownWindowAt(x, y))
        return {AXError::noValue, nullptr};
    return macos::copyElementAtPosition(axRef(systemWide), x, y);
}

AXPidResult MacAccessibility::getPid(const AXElement& element) {
    pid_t pid = 0;
    const auto error = axErrorFromCode(AXUIElementGetPid(axRef(element), &pid));
    return {error, error == AXError::success ? static_cast<std::int32_t>(pid) : 0};
}

AXError MacAccessibility::performAction(const AXElement& element, std::string_view action) {
    if (isOwn(element))
        return AXError::cannotComplete;
    return macos::performAction(axRef(element), action);
}

} // namespace gridmere::macos

#include "accessibility/WindowAccessor.hpp"

#include "core/PermissionChecks.hpp"
#include "platform/AccessibilityReads.hpp"

namespace gridmere {

WindowAccessor::WindowAccessor(Platform& platform) : platform_(platform) {}

bool WindowAccessor::isTrusted(Accessibility& accessibility, bool prompt) {
    return PermissionChecks::accessibilityTrusted(accessibility, prompt);
}

AXElement WindowAccessor::appElement(std::int32_t pid) {
    auto app = platform_.accessibility.createApplication(pid);
    platform_.accessibility.setMessagingTimeout(app, appTimeout);
    return app;
}

void WindowAccessor::allowHealthyLatency(const AXElement& window) {
    // The zoom-button monitor keeps the process-wide timeout short for hit-testing under
    // the pointer, and a window element handed out by an application starts on that
    // default. Healthy applications take up to about a tenth of a second to answer: on the
    // short default their windows would be skipped, and a True Zoom would fall back to the
    // button while its writes were still on their way. Setting it is local to this process.
    platform_.accessibility.setMessagingTimeout(window, appTimeout);
}

std::optional<Rect> WindowAccessor::frame(const AXElement& window) {
    allowHealthyLatency(window);
    return axread::frame(platform_.accessibility, window);
}

AXElement WindowAccessor::focusedWindow() {
    auto& accessibility = platform_.accessibility;
    const AXElement app =
        axread::element(accessibility, accessibility.createSystemWide(), ax::focusedApplication);
    if (!app)
        return nullptr;
    const auto pid = accessibility.getPid(app);
    // Gridmere never asks itself: a call to its own process would wait on its own main
    // thread.
    if (pid.error != AXError::success || pid.pid == platform_.workspace.ownProcessId())
        return nullptr;
    // The element the system hands out starts on the process-wide default, kept short for
    // hit-testing; the question goes to an application, which gets the applications' time.
    accessibility.setMessagingTimeout(app, appTimeout);
    return axread::element(accessibility, app, ax::focusedWindow);
}

void WindowAccessor::setSize(const AXElement& e, Size size) {
    platform_.accessibility.setAttributeValue(e, ax::size, AXValueBox::size(size));
}

void WindowAccessor::setPosition(const AXElement& e, Point point) {
    platform_.accessibility.setAttributeValue(e, ax::position, AXValueBox::point(point));
}

void WindowAccessor::setFrame(const AXElement& window, const Rect& target) {
    allowHealthyLatency(window);
    const std::int32_t pid = platform_.accessibility.getPid(window).pid;
    auto app = appElement(pid);
    const bool enhanced =
        axread::boolean(platform_.accessibility, app, ax::enhancedUserInterface) == true;
    if (enhanced)
        platform_.accessibility.setAttributeValue(app, ax::enhancedUserInterface, AXBoolean{false});
    setSize(window, target.size());
    setPosition(window, target.origin());
    setSize(window, target.size());
    if (enhanced)
        platform_.accessibility.setAttributeValue(app, ax::enhancedUserInterface, AXBoolean{true});
}

} // namespace gridmere

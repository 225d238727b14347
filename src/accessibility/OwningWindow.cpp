#include "accessibility/OwningWindow.hpp"

#include "platform/AccessibilityReads.hpp"

namespace gridmere {

AXElement owningWindow(Accessibility& accessibility, const AXElement& element, int maxSteps) {
    return owningWindow(accessibility, element, axread::string(accessibility, element, ax::role),
                        maxSteps);
}

AXElement owningWindow(Accessibility& accessibility, const AXElement& element,
                       const std::optional<std::string>& role, int maxSteps) {
    if (role == ax::roleWindow)
        return element;
    if (auto window = axread::element(accessibility, element, ax::window))
        return window;
    // Some toolkits leave "AXWindow" off their title-bar parts; the window is then found
    // by climbing, but only so far: a button sits a few levels below its window, and a
    // deeper element is not part of a title bar.
    AXElement current = element;
    for (int step = 0; step < maxSteps; ++step) {
        AXElement parent = axread::element(accessibility, current, ax::parent);
        if (!parent)
            return nullptr;
        const auto role = axread::string(accessibility, parent, ax::role);
        if (role == ax::roleWindow)
            return parent;
        // Above a window there is only its application: the element was no window's part
        // (the desktop, the menu bar, the Dock).
        if (role == ax::roleApplication)
            return nullptr;
        current = std::move(parent);
    }
    return nullptr;
}

} // namespace gridmere

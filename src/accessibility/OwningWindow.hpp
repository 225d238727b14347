#pragma once

#include "platform/Accessibility.hpp"

#include <optional>
#include <string>

namespace gridmere {

// How many parents up from a part of a window (a title-bar button, the title) its window
// may be: a few levels in practice; a deeper element is no part of a title bar.
inline constexpr int maxWindowParentSteps = 12;

// The window an element belongs to: the element itself when it is a window, else its
// "AXWindow", else the first window among its parents, at most `maxSteps` up. Null when
// there is none (the desktop, the menu bar, the Dock) or it cannot be read.
AXElement owningWindow(Accessibility& accessibility, const AXElement& element,
                       int maxSteps = maxWindowParentSteps);
// The same for an element whose "AXRole" the caller has read already (none: it could not
// be read, or was no text), so that it is not asked twice.
AXElement owningWindow(Accessibility& accessibility, const AXElement& element,
                       const std::optional<std::string>& role, int maxSteps = maxWindowParentSteps);

} // namespace gridmere

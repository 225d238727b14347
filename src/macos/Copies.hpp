#pragma once

#include "macos/sdk/Frameworks.h"
#include "platform/Accessibility.hpp"
#include "platform/PropertyList.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gridmere::macos {

// The system calls whose results are +1 references (Create and Copy functions, including Copy
// out-parameters), each taken into a CFRef the moment it exists and converted to the ports'
// values. The ports' adapters call these rather than the functions themselves, so that every
// +1 reference of the adapter passes through code that runs against a counting fake on any
// machine.

// AXUIElementCopyAttributeValue, read by the value's type.
AXCopyResult copyAttributeValue(AXUIElementRef element, std::string_view attribute);
// AXUIElementSetAttributeValue with a value made for the call.
gridmere::AXError setAttributeValue(AXUIElementRef element, std::string_view attribute,
                                    const AXAttributeValue& value);
// AXUIElementPerformAction.
gridmere::AXError performAction(AXUIElementRef element, std::string_view action);
// AXUIElementCopyElementAtPosition.
AXElementAtResult copyElementAtPosition(AXUIElementRef systemWide, float x, float y);
// AXIsProcessTrustedWithOptions with the prompt option.
bool isProcessTrustedWithOptions(bool prompt);

// CGWindowListCopyWindowInfo as a property list: an array of dictionaries, or none.
std::optional<PlistValue> copyWindowInfo(std::uint32_t options, std::uint32_t relativeToWindow);

// CGDisplayCreateUUIDFromDisplayID + CFUUIDCreateString: the display's UUID text, or none.
std::optional<std::string> displayUUIDString(CGDirectDisplayID display);

} // namespace gridmere::macos

#pragma once

#include "macos/CFRef.hpp"
#include "platform/Accessibility.hpp"

#include <cstdint>
#include <optional>

namespace gridmere::macos {

// The port's result code for one of the system's AXError values. Codes the port has no name
// for (notification and observer errors, ones added later) are a plain failure: to the
// product every code but success is "no value" anyway.
gridmere::AXError axErrorFromCode(std::int32_t code);

// An accessibility element (AXUIElementRef) as the port hands it out: one retained reference,
// compared and hashed by CFEqual and CFHash, since two references may denote one element.
class MacAXElement final : public AXElementHandle {
public:
    explicit MacAXElement(CFRef<AXUIElementRef> ref) : ref_(std::move(ref)) {}
    AXUIElementRef ref() const { return ref_.get(); }
    bool equals(const AXElementHandle& other) const override;
    std::size_t hash() const override;

private:
    CFRef<AXUIElementRef> ref_;
};

// The element behind a handle the port made; null for a null handle or one of another port.
AXUIElementRef axRef(const AXElement& element);
// A handle for a +1 reference from a Create or Copy function; null for a null reference.
AXElement adoptElement(AXUIElementRef created);

// The port's value for a CoreFoundation value copied out of an element, read by its
// CFGetTypeID: an AXValue of a point or a size, a string, a CFBoolean (a boolean), a CFNumber
// (a number, never a boolean), an element or an array holding only elements. Anything else
// (an array of strings, a rectangle, a URL) is no value.
std::optional<AXAttributeValue> axValueFromCF(CFTypeRef value);
// A new CoreFoundation value (+1) to write into an element; empty for an element list, which
// no attribute Gridmere writes takes, and for an element of another port.
CFRef<CFTypeRef> cfFromAXValue(const AXAttributeValue& value);

} // namespace gridmere::macos

#pragma once

#include "macos/CFRef.hpp"
#include "platform/PropertyList.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace gridmere::macos {

// Conversions between CoreFoundation values and the property-list values the ports speak.
// What the system hands out is read by its CFGetTypeID, never assumed: a value of a type a
// property list cannot hold is no value. A CFBoolean is a bool and never a number, and a
// CFNumber is an integer or a real by what it holds, never a bool, even though both answer to
// the same reads in CoreFoundation's own accessors.

// The text of a CFString as UTF-8; none for a null reference or another type.
std::optional<std::string> stringFromCF(CFTypeRef value);
// A new CFString (+1) holding the UTF-8 text; empty when the bytes are not valid UTF-8.
CFRef<CFStringRef> cfString(std::string_view text);

// The property-list value of a CoreFoundation value, recursively. Dictionary entries whose key
// is not a string, and array elements or entries of types a property list cannot hold, are
// left out; a top-level value of such a type is none. Nesting deeper than `maxDepth` is cut
// off there: the system's lists are shallow, and a reader must end on any input.
std::optional<PlistValue> plistFromCF(CFTypeRef value, int maxDepth = 32);
// A new CoreFoundation value (+1) for the property-list value.
CFRef<CFTypeRef> cfFromPlist(const PlistValue& value);

} // namespace gridmere::macos

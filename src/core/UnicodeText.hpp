#pragma once

#include <string>
#include <string_view>

namespace gridmere {

// Text that reaches us from other applications (window titles, bundle identifiers) may
// spell the same characters in different ways: "Café" with a precomposed "é" or with "e"
// and a combining acute accent. Such strings are canonically equivalent and must compare
// equal, as they would between two NSStrings.

// The canonical decomposition (NFD) of UTF-8 text, usable as a map key. Text that is not
// valid UTF-8 is returned unchanged, so it still equals itself and only itself.
std::string canonicalForm(std::string_view text);

// Whether the two UTF-8 strings are canonically equivalent.
bool canonicallyEqual(std::string_view a, std::string_view b);

} // namespace gridmere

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

// The text with each byte that does not belong to a well-formed UTF-8 sequence replaced
// by U+FFFD. Text from other applications is cleaned once, where it enters, so that what
// Gridmere keeps, compares and writes to its files is the same text (a JSON file cannot
// hold the raw bytes, so keys built from them would never match what is read back).
std::string validUTF8(std::string_view text);

} // namespace gridmere

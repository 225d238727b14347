#pragma once

#include <ostream>
#include <utility>

namespace gridmere::testsupport {

// A table row prints as its description (`what`, else `name`) in parameterised tests'
// names and failure reports. GoogleTest looks PrintTo up by argument-dependent lookup, so
// a test file brings this one into the namespace of its rows:
//
//   using testsupport::PrintTo;
template <class Case>
requires requires(std::ostream& os, const Case& c) {
    os << c.what;
} || requires(std::ostream& os, const Case& c) {
    os << c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    if constexpr (requires { *os << c.what; })
        *os << c.what;
    else
        *os << c.name;
}

} // namespace gridmere::testsupport

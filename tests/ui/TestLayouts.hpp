#pragma once

#include "core/Layout.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace gridmere::testsupport {

// The layouts the view tests draw, in their order: a fixed list of the tests' own, so a
// layout added to or changed in the built-in catalog moves no expectation here.
inline const std::vector<SnapLayout>& testLayouts() {
    static const std::vector<SnapLayout> layouts = [] {
        const auto col = [](double x, double w) { return NormalizedRect{x, 0, w, 1}; };
        const double third = 1.0 / 3.0;
        return std::vector<SnapLayout>{
            {"fill", "Fill", {{0, 0, 1, 1}}},
            {"halves", "Halves", {col(0, 0.5), col(0.5, 0.5)}},
            {"split6040", "60 / 40", {col(0, 0.6), col(0.6, 0.4)}},
            {"thirds", "Thirds", {col(0, third), col(third, third), col(2.0 / 3.0, third)}},
            {"quarters",
             "Quarters",
             {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
            {"columns", "Focus Columns", {col(0, 0.25), col(0.25, 0.5), col(0.75, 0.25)}},
        };
    }();
    return layouts;
}

// The test layout with that id; the tests name only layouts of the list.
inline const SnapLayout& testLayout(const std::string& id) {
    for (const auto& layout : testLayouts())
        if (layout.id == id)
            return layout;
    throw std::invalid_argument("no test layout " + id);
}

} // namespace gridmere::testsupport

#pragma once

#include "sim/Desktop.hpp"
#include "support/CaseNames.hpp"
#include "support/TestFolder.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace gridmere::sim {

// Rows declared in this namespace print as their description.
using testsupport::PrintTo;

// A simulated desktop in a folder of its own, with the few steps most tests take on it.
class SimDesktopTest : public ::testing::Test {
protected:
    explicit SimDesktopTest(const std::string& folderName) : folder(folderName) {}

    std::int32_t launch(const std::string& name) { return world.launchApp(World::makeApp(name)); }

    std::uint32_t open(std::int32_t pid, const std::string& title, Rect frame,
                       const std::function<void(SimWindow&)>& tweak = {}) {
        SimWindow w = World::makeWindow(pid, title, frame);
        if (tweak)
            tweak(w);
        return world.openWindow(std::move(w));
    }

    AXElement element(std::uint32_t number) {
        return SimAccessibility::windowElement(*world.findWindow(number));
    }
    Rect frameOf(std::uint32_t number) { return world.findWindow(number)->frame; }

    ::gridmere::testsupport::TestFolder folder;
    Desktop desktop{folder.path()};
    World& world = desktop.world();
};

} // namespace gridmere::sim

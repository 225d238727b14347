#pragma once

#include "accessibility/WindowAccessor.hpp"
#include "support/SimDesktop.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace gridmere::sim {

// Stands between the accessor and the simulated window list. It hands over records the
// simulated window server would not produce by itself (bounds a fraction off, numbers of
// another kind, a reordered list) and lets a test change the desktop in the moment
// between reading the list and asking the applications for their windows.
class EditedWindowList final : public WindowList {
public:
    explicit EditedWindowList(WindowList& inner) : inner_(inner) {}

    std::function<void(PlistValue&)> edit;
    std::function<void()> afterListing;

    std::optional<PlistValue> copyWindowInfo(std::uint32_t options,
                                             std::uint32_t relativeToWindow) override {
        auto info = inner_.copyWindowInfo(options, relativeToWindow);
        if (info && edit)
            edit(*info);
        if (afterListing)
            afterListing();
        return info;
    }

private:
    WindowList& inner_;
};

// Rewrites the record of window `number` in a listed array.
inline void editRecord(PlistValue& list, std::uint32_t number,
                       const std::function<void(PlistValue::Dictionary&)>& change) {
    PlistValue::Array records = *list.asArray();
    for (auto& record : records) {
        const PlistValue* n = record.find(windowlist::keyNumber);
        if (!n || n->asUInt32() != number)
            continue;
        PlistValue::Dictionary fields = *record.asDictionary();
        change(fields);
        record = PlistValue(std::move(fields));
        list = PlistValue(std::move(records));
        return;
    }
    FAIL() << "no record for window " << number;
}

// One 1440 x 900 display (visible frame 0, 25, 1440, 875) and an accessor whose window list
// goes through EditedWindowList.
class DesktopTest : public SimDesktopTest {
protected:
    static constexpr Rect visibleFrame{0, 25, 1440, 875};

    DesktopTest() : SimDesktopTest("gridmere-accessibility-tests") {
        world.attachDisplay(World::makeDisplay("Built-in", {0, 0, 1440, 900}));
    }

    // The window an element handed out by the accessor denotes.
    static std::uint32_t windowOf(const AXElement& e) {
        const auto* sim = SimAccessibility::describe(e);
        return sim && sim->kind() == ElementKind::window ? sim->window() : 0;
    }

    std::uint64_t calls(std::string_view operation) { return desktop.counter().get(operation); }

    EditedWindowList list{desktop.windowList()};
    Platform platform = desktop.platformWith(list);
    WindowAccessor accessor{platform};
};

} // namespace gridmere::sim

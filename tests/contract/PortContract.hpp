#pragma once

// What every adapter of the ports promises, written against the port interfaces alone, so
// that the simulated desktop and the real Mac keep the same contract. An adapter takes part
// by instantiating the suite with its factory (see SimContractTest.cpp):
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, PortContract, ::testing::Types<ItsFactory>);
//
// A factory is a struct with
//   using Desktop = ...;                       // what one test's ports live in
//   static std::unique_ptr<Desktop> make(const std::filesystem::path& folder);
//                                              // at least one display, Accessibility
//                                              // trusted; files go under `folder`
//   static Platform& platform(Desktop&);
//   static void advance(Desktop&, double seconds);
//                                              // lets `seconds` of run-loop time pass,
//                                              // running what falls due (on a Mac: spins
//                                              // the main run loop that long)
//   static void placePointer(Desktop&, Point pointAX);
//                                              // CGWarpMouseCursorPosition
//   static void pressKey(Desktop&, std::uint16_t keyCode, std::uint32_t modifiers);
//                                              // the user presses the key (kVK_*) with
//                                              // the modifiers (hotkeymod bits) held and
//                                              // lets go (on a Mac: CGEventPost of both)
//   static constexpr double timingSlack;       // how late a timer may fire, in seconds
//
// Only platform/ headers (and a test's own folder) here: a test that needs anything else
// is not about the contract.

#include "platform/AccessibilityReads.hpp"
#include "platform/Platform.hpp"
#include "support/TestFolder.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gridmere::contract {

template <class Factory> class PortContract : public ::testing::Test {
protected:
    PortContract() : desktop(Factory::make(folder.path())), ports(Factory::platform(*desktop)) {}

    void advance(double seconds) { Factory::advance(*desktop, seconds); }

    testsupport::TestFolder folder{"gridmere-contract"};
    std::unique_ptr<typename Factory::Desktop> desktop;
    Platform& ports;
};

TYPED_TEST_SUITE_P(PortContract);

// A registration's undo runs once: when the handle is reset (never again after that) or
// when it is destroyed, and it is safe to run after the port that handed it out is gone.
TYPED_TEST_P(PortContract, RegistrationUndoesOnceAndOnDestruction) {
    auto& runLoop = this->ports.runLoop;
    int dropped = 0;
    int reset = 0;
    {
        auto timer = runLoop.scheduleTimer(0.25, true, RunLoopMode::common, [&] { ++dropped; });
    }
    auto timer = runLoop.scheduleTimer(0.25, true, RunLoopMode::common, [&] { ++reset; });
    this->advance(0.3);
    ASSERT_EQ(reset, 1);
    timer.reset();
    EXPECT_FALSE(timer);
    timer.reset();
    this->advance(1);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(dropped, 0);

    auto outliving = runLoop.postAfter(10, [] {});
    this->desktop.reset();
    outliving.reset(); // the run loop is gone: nothing to undo, and nothing to crash on
    EXPECT_FALSE(outliving);
}

// Posted work waits for a later turn of the loop, then runs in posting order, work posted
// while it runs included.
TYPED_TEST_P(PortContract, PostedWorkRunsInOrderOnALaterTurn) {
    auto& runLoop = this->ports.runLoop;
    std::vector<int> ran;
    runLoop.post([&] {
        ran.push_back(1);
        runLoop.post([&] { ran.push_back(3); });
    });
    runLoop.post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    this->advance(0);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// A timer fires no sooner than its interval after it was scheduled; a repeating one keeps
// its period, each fire due a whole number of periods after the timer was scheduled.
TYPED_TEST_P(PortContract, TimersFireAfterTheirIntervalAndKeepTheirPeriod) {
    auto& runLoop = this->ports.runLoop;
    const double slack = TypeParam::timingSlack;
    std::vector<double> once;
    std::vector<double> repeating;
    const double start = runLoop.uptime();
    auto oneShot = runLoop.scheduleTimer(0.5, false, RunLoopMode::defaultMode,
                                         [&] { once.push_back(runLoop.uptime()); });
    auto periodic = runLoop.scheduleTimer(0.25, true, RunLoopMode::defaultMode,
                                          [&] { repeating.push_back(runLoop.uptime()); });
    this->advance(0.45);
    EXPECT_TRUE(once.empty());
    this->advance(1.6);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_GE(once[0] - start, 0.5);
    EXPECT_LE(once[0] - start, 0.5 + slack);
    ASSERT_GE(repeating.size(), 7u);
    for (std::size_t k = 0; k < repeating.size(); ++k) {
        const double due = start + 0.25 * static_cast<double>(k + 1);
        EXPECT_GE(repeating[k], due) << "fire " << k;
        EXPECT_LE(repeating[k], due + slack) << "fire " << k;
    }
}

// A delayed work item whose handle is dropped before it is due never runs; one kept runs
// once its delay has passed.
TYPED_TEST_P(PortContract, PostAfterIsCancelledByDroppingItsHandle) {
    auto& runLoop = this->ports.runLoop;
    bool cancelledRan = false;
    bool keptRan = false;
    auto cancelled = runLoop.postAfter(0.5, [&] { cancelledRan = true; });
    auto kept = runLoop.postAfter(0.5, [&] { keptRan = true; });
    this->advance(0.25);
    cancelled.reset();
    this->advance(0.5 + TypeParam::timingSlack);
    EXPECT_FALSE(cancelledRan);
    EXPECT_TRUE(keptRan);
}

// What is written reads back as written, of its own type: asked for another type, a value
// is absent, as is a key never written.
TYPED_TEST_P(PortContract, PreferencesReadBackWhatWasWrittenAndNothingElse) {
    auto& preferences = this->ports.preferences;
    preferences.setBool("gridmere.contractFlag", true);
    preferences.setObject("gridmere.contractText", PlistValue(std::string("on")));
    preferences.setObject("gridmere.contractNumber", PlistValue(std::int64_t{5}));

    const auto flag = preferences.object("gridmere.contractFlag");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->asBool(), true);
    const auto text = preferences.object("gridmere.contractText");
    ASSERT_TRUE(text && text->asString());
    EXPECT_EQ(*text->asString(), "on");
    EXPECT_FALSE(text->asBool());
    const auto number = preferences.object("gridmere.contractNumber");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->asInteger(), 5);
    EXPECT_FALSE(number->asBool());
    EXPECT_FALSE(preferences.object("gridmere.contractNeverWritten"));

    preferences.setBool("gridmere.contractText", false);
    const auto replaced = preferences.object("gridmere.contractText");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->asBool(), false);
    EXPECT_FALSE(replaced->asString());
}

// An atomic write leaves the whole new file or, when it fails, whatever was there before,
// and no temporary file beside it either way.
TYPED_TEST_P(PortContract, AtomicWriteLeavesTheOldOrTheNewFile) {
    auto& files = this->ports.fileSystem;
    const auto folder = this->folder.path() / "atomic";
    ASSERT_TRUE(files.createDirectories(folder).ok);
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    const auto target = folder / "profiles.json";
    ASSERT_TRUE(files.writeFileAtomically(target, std::string(4096, 'o')).ok);
    ASSERT_TRUE(files.writeFileAtomically(target, "new").ok);
    EXPECT_EQ(files.readFile(target).contents, "new");

    // A folder stands where the file should go: the write cannot replace it.
    const auto blocked = folder / "blocked";
    ASSERT_TRUE(files.createDirectories(blocked / "inside").ok);
    const auto failed = files.writeFileAtomically(blocked, "new");
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.empty());
    EXPECT_TRUE(files.exists(blocked / "inside"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"blocked", "profiles.json"}));
}

// A file's stamp is there while the file is, follows its size, and stays the same while
// nothing writes it; a folder or a missing file has none.
TYPED_TEST_P(PortContract, StampFollowsTheFileAndNothingElse) {
    auto& files = this->ports.fileSystem;
    const auto folder = this->folder.path() / "stamps";
    ASSERT_TRUE(files.createDirectories(folder).ok);
    const auto target = folder / "layouts.json";
    EXPECT_FALSE(files.stamp(target));
    EXPECT_FALSE(files.stamp(folder));

    ASSERT_TRUE(files.writeFileAtomically(target, "[]").ok);
    const auto first = files.stamp(target);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 2u);
    EXPECT_EQ(files.stamp(target), first);

    ASSERT_TRUE(files.writeFileAtomically(target, "[ ]").ok);
    const auto second = files.stamp(target);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size, 3u);
    EXPECT_GE(second->modifiedNanoseconds, first->modifiedNanoseconds);
}

// A panel ordered out is not visible, and its alpha reads back as set, shown or not.
TYPED_TEST_P(PortContract, PanelOrderedOutIsNotVisibleAndKeepsItsAlpha) {
    auto panel =
        this->ports.panels.makePanel(Rect{100, 100, 200, 120}, panelstyle::nonactivatingPanel,
                                     BackingStore::buffered, false, {});
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    panel->setAlphaValue(0.25);
    panel->orderFrontRegardless();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->alphaValue(), 0.25);
    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
    panel->setAlphaValue(0.75);
    EXPECT_DOUBLE_EQ(panel->alphaValue(), 0.75);
}

// Reading an attribute an element does not have is an error that carries no value, which
// every typed read takes as "no value".
TYPED_TEST_P(PortContract, MissingAccessibilityAttributeIsNoValue) {
    auto& accessibility = this->ports.accessibility;
    const auto systemWide = accessibility.createSystemWide();
    ASSERT_TRUE(systemWide);
    const auto read = accessibility.copyAttributeValue(systemWide, "AXGridmereNoSuchAttribute");
    EXPECT_TRUE(read.error == AXError::attributeUnsupported || read.error == AXError::noValue)
        << "error " << static_cast<int>(read.error);
    EXPECT_FALSE(read.value);
    EXPECT_FALSE(axread::value(accessibility, systemWide, "AXGridmereNoSuchAttribute"));
    EXPECT_FALSE(axread::string(accessibility, systemWide, "AXGridmereNoSuchAttribute"));
}

// The pointer placed in accessibility coordinates (y down from the primary display's top)
// reads back from NSEvent in Cocoa ones (y up from its bottom), on every screen.
TYPED_TEST_P(PortContract, PointerLocationConvertsBetweenTheCoordinateSpaces) {
    const auto screens = this->ports.screens.screens();
    const auto primary = std::find_if(screens.begin(), screens.end(), [](const Screen& s) {
        return s.frame.x == 0 && s.frame.y == 0;
    });
    ASSERT_NE(primary, screens.end());
    const double flip = primary->frame.absHeight();
    for (const auto& screen : screens) {
        const Point cocoa{screen.frame.minX() + 10, screen.frame.maxY() - 30};
        TypeParam::placePointer(*this->desktop, flippedVertically(cocoa, flip));
        EXPECT_EQ(this->ports.events.mouseLocation(), cocoa);
    }
}

// A hot key needs no permission. Its handler runs on a later turn of the run loop, once
// per press of exactly its combination; while one holder has a combination, registering
// it again is refused as existing; once dropped, the combination is free and its handler
// hears nothing more.
TYPED_TEST_P(PortContract, HotKeyReachesItsHandlerUntilUnregistered) {
    auto& hotKeys = this->ports.hotKeys;
    // ⌃⌥F9: a combination no Mac reserves for itself.
    const HotKey key{101, hotkeymod::control | hotkeymod::option};
    int presses = 0;
    auto held = hotKeys.registerHotKey(key, [&] { ++presses; });
    ASSERT_TRUE(held.registration);
    EXPECT_EQ(held.status, hotkeystatus::noErr);

    auto again = hotKeys.registerHotKey(key, [] {});
    EXPECT_FALSE(again.registration);
    EXPECT_EQ(again.status, hotkeystatus::exists);

    TypeParam::pressKey(*this->desktop, key.keyCode, key.modifiers);
    this->advance(0.1);
    EXPECT_EQ(presses, 1);
    // Another modifier held, or one missing: another combination.
    TypeParam::pressKey(*this->desktop, key.keyCode, key.modifiers | hotkeymod::shift);
    TypeParam::pressKey(*this->desktop, key.keyCode, hotkeymod::control);
    this->advance(0.1);
    EXPECT_EQ(presses, 1);

    held.registration.reset();
    TypeParam::pressKey(*this->desktop, key.keyCode, key.modifiers);
    this->advance(0.1);
    EXPECT_EQ(presses, 1);
    auto free = hotKeys.registerHotKey(key, [] {});
    EXPECT_TRUE(free.registration);
}

REGISTER_TYPED_TEST_SUITE_P(
    PortContract, RegistrationUndoesOnceAndOnDestruction, PostedWorkRunsInOrderOnALaterTurn,
    TimersFireAfterTheirIntervalAndKeepTheirPeriod, PostAfterIsCancelledByDroppingItsHandle,
    PreferencesReadBackWhatWasWrittenAndNothingElse, AtomicWriteLeavesTheOldOrTheNewFile,
    StampFollowsTheFileAndNothingElse, PanelOrderedOutIsNotVisibleAndKeepsItsAlpha,
    MissingAccessibilityAttributeIsNoValue, PointerLocationConvertsBetweenTheCoordinateSpaces,
    HotKeyReachesItsHandlerUntilUnregistered);

} // namespace gridmere::contract

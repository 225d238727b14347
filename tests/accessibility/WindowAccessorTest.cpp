/*
 * Tests the window accessor against a simulated desktop with the accessibility journal switched
 * on, so each test can check the exact sequence of attribute reads and writes as well as the
 * resulting window frame. trace turns the journal into short text lines. Tests clear the journal
 * just before the step under test, so setup calls do not show. The cases cover setting a frame
 * around an application's enhanced-UI flag, reading a frame from position and size, an
 * unresponsive application's timeouts, the trust check's prompting, and equality and hashing of
 * element keys.
 */
#include "DesktopFixture.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gridmere::sim {
namespace {

using Kind = AXAttributeCall::Kind;

// The attribute calls the accessor made, as "read AXSize" / "write app AXEnhancedUserInterface=0".
std::vector<std::string> trace(const std::vector<AXAttributeCall>& calls) {
    std::vector<std::string> lines;
    for (const auto& c : calls) {
        // Application-level calls get an "app " marker, so a write to the application's flag reads
        // differently from a write to a window attribute.
        std::string line = c.kind == Kind::read ? "read " : "write ";
        if (c.element == ElementKind::application)
            line += "app ";
        line += c.attribute;
        // Only boolean written values are shown; any other written value, such as a size or a
        // point, leaves just the attribute name on the line.
        if (c.written)
            if (auto* b = std::get_if<AXBoolean>(&*c.written))
                line += b->value ? "=1" : "=0";
        lines.push_back(line);
    }
    return lines;
}

class Accessor : public DesktopTest {
protected:
    // Journaling is on from construction, so calls made while the fixture opens windows are
    // recorded too.
    Accessor() { desktop.accessibility().setJournal(true); }
    std::vector<std::string> journal() { return trace(desktop.accessibility().journal()); }
};

// what names the instantiated test, app adjusts the application before launch, and expected is the
// exact journal setFrame must produce.
struct FlagCase {
    const char* what;
    std::function<void(SimApp&)> app;
    std::vector<std::string> expected;
};

class SetFrameFlag : public Accessor, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(SetFrameFlag, WritesSizePositionSizeAndTogglesTheFlagOnlyWhenItReadsTrue) {
    const auto& c = GetParam();
    SimApp app = World::makeApp("Mail");
    // The case's changes are applied before launchApp, so the application starts with the flag
    // state under test.
    c.app(app);
    const auto pid = world.launchApp(app);
    const auto w = open(pid, "Inbox", {200, 200, 700, 500});
    // Cleared after the window is opened so the journal holds setFrame's calls alone.
    desktop.accessibility().clearJournal();

    // Every expected journal writes size, then position, then size again, and the flag-on case
    // does this between turning the flag off and back on.
    accessor.setFrame(element(w), {720, 25, 720, 875});

    EXPECT_THAT(journal(), ::testing::ElementsAreArray(c.expected));
    EXPECT_EQ(frameOf(w), (Rect{720, 25, 720, 875}));
    // app is the case's configured application, so this check runs only in the flag-on case and
    // reads the world's application to see that the flag is restored.
    if (app.enhancedUI) {
        EXPECT_TRUE(world.findApp(pid)->enhancedUI) << "the flag is put back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetFrameFlag,
    ::testing::Values(
        FlagCase{"flag off",
                 [](SimApp&) {},
                 {"read app AXEnhancedUserInterface", "write AXSize", "write AXPosition",
                  "write AXSize"}},
        // An application that misplaces windows while the flag is on still ends on target.
        FlagCase{"flag on",
                 [](SimApp& a) { a.enhancedUI = a.misplacesWhileEnhanced = true; },
                 {"read app AXEnhancedUserInterface", "write app AXEnhancedUserInterface=0",
                  "write AXSize", "write AXPosition", "write AXSize",
                  "write app AXEnhancedUserInterface=1"}},
        FlagCase{"flag unreadable",
                 [](SimApp& a) { a.mistypedAttributes = {"AXEnhancedUserInterface"}; },
                 {"read app AXEnhancedUserInterface", "write AXSize", "write AXPosition",
                  "write AXSize"}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "flag on" becomes flag_on.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(Accessor, AFrameNeedsAReadablePositionAndSizeBox) {
    const auto pid = launch("Notes");
    const auto plain = open(pid, "Plain", {10, 40, 300, 200});
    EXPECT_EQ(accessor.frame(element(plain)), (Rect{10, 40, 300, 200}));

    const auto noPosition = open(pid, "No position", {10, 40, 300, 200},
                                 [](SimWindow& w) { w.mistypedAttributes = {"AXPosition"}; });
    desktop.accessibility().clearJournal();
    // A mistyped position gives no frame, but the journal shows that the size is still read
    // afterwards.
    EXPECT_EQ(accessor.frame(element(noPosition)), std::nullopt);
    EXPECT_THAT(journal(), ::testing::ElementsAre("read AXPosition", "read AXSize"))
        << "a position that reads but is no point box still lets the size be read";

    // The element is taken before the window closes, so it refers to a window that no longer
    // exists.
    const auto closed = element(plain);
    world.closeWindow(plain);
    desktop.accessibility().clearJournal();
    EXPECT_EQ(accessor.frame(closed), std::nullopt);
    EXPECT_THAT(journal(), ::testing::ElementsAre("read AXPosition"))
        << "an unreadable position ends it before the size is asked for";

    const auto noSize = open(pid, "No size", {10, 40, 300, 200},
                             [](SimWindow& w) { w.mistypedAttributes = {"AXSize"}; });
    // A mistyped size also gives no frame.
    EXPECT_EQ(accessor.frame(element(noSize)), std::nullopt);
}

TEST_F(Accessor, AnUnresponsiveApplicationCostsOneTimeoutAndIsLeftAlone) {
    SimApp app = World::makeApp("Frozen");
    app.enhancedUI = true;
    const auto pid = world.launchApp(app);
    const auto w = open(pid, "Stuck", {100, 100, 400, 300});
    // Set after the window is opened, so the window could be opened normally before the
    // application stops answering.
    world.findApp(pid)->unresponsive = true;
    const double before = desktop.runLoop().now();
    desktop.accessibility().clearJournal();

    accessor.setFrame(element(w), {0, 25, 720, 875});

    // The flag read and the three window writes each wait out the applications' 0.25 s
    // (the window is given that timeout too, not the system's default of 6 s).
    EXPECT_NEAR(desktop.runLoop().now() - before, 4 * WindowAccessor::appTimeout, 1e-6);
    // No journal line may write the application's flag, in either direction.
    for (const auto& line : journal())
        EXPECT_EQ(line.find("app AXEnhancedUserInterface="), std::string::npos)
            << "the flag is treated as off and not written";
    // The window keeps its old frame because none of the three writes got through.
    EXPECT_EQ(frameOf(w), (Rect{100, 100, 400, 300}));
}

TEST_F(Accessor, TrustCheckPromptsOnlyWhenAskedTo) {
    world.revoke(Permission::accessibility);
    // Asking without a prompt counts no prompt; asking with one counts exactly one, and granting
    // the permission turns the answer true.
    EXPECT_FALSE(WindowAccessor::isTrusted(desktop.accessibility(), false));
    EXPECT_EQ(world.prompts(Permission::accessibility), 0u);
    EXPECT_FALSE(WindowAccessor::isTrusted(desktop.accessibility(), true));
    EXPECT_EQ(world.prompts(Permission::accessibility), 1u);
    world.grant(Permission::accessibility);
    EXPECT_TRUE(WindowAccessor::isTrusted(desktop.accessibility(), false));
}

TEST_F(Accessor, KeysOfSeparatelyObtainedReferencesToOneWindowAreEqual) {
    const auto pid = launch("Notes");
    const auto a = open(pid, "A", {10, 40, 300, 200});
    const auto b = open(pid, "B", {10, 40, 300, 200});
    const AXElementKey first{element(a)};
    const AXElementKey second{element(a)};
    // If both keys held the same reference, the equality below would prove nothing, so the test
    // stops here.
    ASSERT_NE(first.element, second.element) << "two references";
    EXPECT_EQ(first, second);
    // Equal keys must hash alike so they can serve as keys in unordered containers.
    EXPECT_EQ(std::hash<AXElementKey>{}(first), std::hash<AXElementKey>{}(second));
    EXPECT_FALSE(first == AXElementKey{element(b)});
}

} // namespace
} // namespace gridmere::sim

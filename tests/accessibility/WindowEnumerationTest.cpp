/*
 * Tests accessor.allWindows, which joins the system window list's records with each application's
 * accessibility windows and reports placed windows, each a ManagedWindow with its element. The
 * fixture launches Editor and Mail before each test. Tests shape the list through list.edit, which
 * rewrites the records before they are read, and through list.afterListing, which runs between
 * reading the list and asking the applications. The cases cover application and window order,
 * pairing of windows stacked on one frame by name or by order, the bounds tolerance, size and
 * visibility filters, titles, malformed records and values, and failing or slow applications.
 */
#include "DesktopFixture.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>

namespace gridmere::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "é" precomposed and as "e" + combining acute.
const std::string cafePrecomposed = "Caf\xC3\xA9";
const std::string cafeCombining = "Cafe\xCC\x81";

class Enumeration : public DesktopTest {
protected:
    // Both applications are launched for every test before its body runs; tests that need another
    // application launch it themselves.
    std::int32_t editor = launch("Editor");
    std::int32_t mail = launch("Mail");

    // Window ids in the order allWindows reports them.
    std::vector<std::uint32_t> listedIds() {
        std::vector<std::uint32_t> ids;
        for (const auto& placed : accessor.allWindows())
            ids.push_back(placed.window.id);
        return ids;
    }
    // Which window each listed element denotes, by the id the entry was given.
    std::map<std::uint32_t, std::uint32_t> elementByListedId() {
        std::map<std::uint32_t, std::uint32_t> pairs;
        for (const auto& placed : accessor.allWindows())
            pairs[placed.window.id] = windowOf(placed.element);
        return pairs;
    }
    // Puts the list back to front, so tests can check which parts of pairing and order follow the
    // list's direction and which do not.
    void reverseList() {
        list.edit = [](PlistValue& info) {
            // The records are copied out before info is overwritten with the reversed array.
            PlistValue::Array records = *info.asArray();
            std::reverse(records.begin(), records.end());
            info = PlistValue(std::move(records));
        };
    }
};

TEST_F(Enumeration, JoinsListAndAccessibilityWindowsPerApplication) {
    const auto a = open(editor, "Notes.txt", {100, 100, 800, 600});
    const auto b = open(mail, "Inbox", {300, 200, 900, 700});
    const auto c = open(editor, "Todo.txt", {50, 60, 500, 400});

    const auto placed = accessor.allWindows();

    std::vector<ManagedWindow> windows;
    for (const auto& p : placed) {
        // Each reported element must belong to the same window as the record it was paired with.
        EXPECT_EQ(windowOf(p.element), p.window.id) << "the element is the window's own";
        windows.push_back(p.window);
    }
    // Editor first (its Todo.txt is frontmost), its windows in its own order, then Mail.
    EXPECT_THAT(windows,
                ElementsAre(ManagedWindow{c, editor, "Editor", "Todo.txt", {50, 60, 500, 400}},
                            ManagedWindow{a, editor, "Editor", "Notes.txt", {100, 100, 800, 600}},
                            ManagedWindow{b, mail, "Mail", "Inbox", {300, 200, 900, 700}}));
}

struct AppOrderCase {
    const char* what;
    bool listReversed;
    std::vector<int> expected; // indexes of the opened windows, in the order reported
};

class ApplicationOrder : public Enumeration, public ::testing::WithParamInterface<AppOrderCase> {};

TEST_P(ApplicationOrder, ApplicationsComeInTheOrderOfTheirFrontmostListedWindow) {
    const auto& c = GetParam();
    const auto viewer = launch("Viewer");
    // Opened back to front: the list, front to back, is the reverse of this.
    const std::vector<std::uint32_t> opened{
        open(viewer, "V1", {0, 30, 300, 200}),   open(mail, "M1", {40, 70, 300, 200}),
        open(editor, "E1", {80, 110, 300, 200}), open(viewer, "V2", {120, 150, 300, 200}),
        open(mail, "M2", {160, 190, 300, 200}),
    };
    if (c.listReversed)
        reverseList();
    // Case indexes become window ids; for the first case, {4, 1, 3, 0, 2} becomes M2, M1, V2, V1,
    // E1.
    std::vector<std::uint32_t> expected;
    for (const int i : c.expected)
        expected.push_back(opened[static_cast<std::size_t>(i)]);
    // Asked twice: the same desktop gives the same sequence.
    EXPECT_EQ(listedIds(), expected) << c.what;
    EXPECT_EQ(listedIds(), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Enumeration, ApplicationOrder,
    ::testing::Values(
        // List M2 V2 E1 M1 V1: Mail, Viewer, Editor; each application front to back.
        AppOrderCase{"list front to back", false, {4, 1, 3, 0, 2}},
        // List V1 M1 E1 V2 M2: Viewer, Mail, Editor; still each application's own order.
        AppOrderCase{"list back to front", true, {3, 0, 4, 1, 2}}));

TEST_F(Enumeration, UnnamedRecordsOfOneFramePairOneToOneInListOrder) {
    // Without Screen Recording the list carries no names; five windows of one application
    // stacked on one frame can then only be told apart by their order.
    const Rect frame{100, 100, 800, 600};
    std::vector<std::uint32_t> opened;
    for (int i = 0; i < 5; ++i)
        opened.push_back(open(editor, "Doc " + std::to_string(i), frame, [](SimWindow& w) {
            // With the name no longer following the title and reset to empty, every record arrives
            // unnamed.
            w.listNameFollowsTitle = false;
            w.listName.reset();
        }));
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "list back to front" : "list front to back");
        if (reversed)
            reverseList();
        const auto placed = accessor.allWindows();
        ASSERT_EQ(placed.size(), opened.size());
        std::set<std::uint32_t> ids;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // The application's i-th window (front to back) takes the list's i-th record.
            const auto front = opened[opened.size() - 1 - i];
            // With windows o0 to o4 opened back to front, i = 0 pairs element o4 with id o4, or
            // with id o0 when the list is reversed, since o0 then leads the list.
            const auto listed = reversed ? opened[i] : front;
            EXPECT_EQ(windowOf(placed[i].element), front);
            EXPECT_EQ(placed[i].window.id, listed);
            ids.insert(placed[i].window.id);
        }
        // Five distinct ids across five entries show that no record was handed out twice.
        EXPECT_EQ(ids.size(), opened.size()) << "each record is used once";
    }
}

TEST_F(Enumeration, FrameComesFromAccessibilityNotFromTheList) {
    const auto w = open(editor, "Notes.txt", {100, 100, 800, 600});
    list.edit = [&](PlistValue& info) {
        editRecord(info, w, [](PlistValue::Dictionary& r) {
            // These bounds differ from the window's frame by 2, -2, 1 and 3, all within the
            // matching tolerance, so the record still pairs but its bounds must not be reported.
            r[windowlist::keyBounds] = PlistValue(PlistValue::Dictionary{
                {"X", 102.0}, {"Y", 98.0}, {"Width", 801.0}, {"Height", 603.0}});
        });
    };
    const auto placed = accessor.allWindows();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].window.frame, Rect(100, 100, 800, 600));
}

struct ToleranceCase {
    const char* what;
    double dx, dy, dw, dh; // list bounds minus accessibility frame
    bool matched;
};

class MatchTolerance : public Enumeration, public ::testing::WithParamInterface<ToleranceCase> {};

// The cases put the limit at three points inclusive on each of x, y, width and height; 3.01 or
// more on any one measure leaves the window unmatched and unlisted.
TEST_P(MatchTolerance, BoundsWithinThreePointsOnEveryMeasure) {
    const auto& c = GetParam();
    const Rect frame{100, 100, 800, 600};
    const auto w = open(editor, "Notes.txt", frame);
    list.edit = [&](PlistValue& info) {
        editRecord(info, w, [&](PlistValue::Dictionary& r) {
            r[windowlist::keyBounds] =
                PlistValue(PlistValue::Dictionary{{"X", frame.x + c.dx},
                                                  {"Y", frame.y + c.dy},
                                                  {"Width", frame.width + c.dw},
                                                  {"Height", frame.height + c.dh}});
        });
    };
    EXPECT_EQ(listedIds(), c.matched ? std::vector<std::uint32_t>{w} : std::vector<std::uint32_t>{})
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Enumeration, MatchTolerance,
    ::testing::Values(ToleranceCase{"exact", 0, 0, 0, 0, true},
                      ToleranceCase{"3 on every measure", 3, 3, 3, 3, true},
                      ToleranceCase{"-3 on every measure", -3, -3, -3, -3, true},
                      ToleranceCase{"x off by 3.5", 3.5, 0, 0, 0, false},
                      ToleranceCase{"y off by -3.5", 0, -3.5, 0, 0, false},
                      ToleranceCase{"width off by 4", 0, 0, 4, 0, false},
                      ToleranceCase{"height off by -3.01", 0, 0, 0, -3.01, false}));

struct SizeCase {
    Size size;
    bool listed;
};

// gtest uses this to print the parameter in test output.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.size.width << " x " << c.size.height;
}

class SmallWindows : public Enumeration, public ::testing::WithParamInterface<SizeCase> {};

// A width or height of 1 leaves the window out, while 1.5 or 2 on both measures keeps it.
TEST_P(SmallWindows, OnePointSliversAreLeftOut) {
    const auto& c = GetParam();
    const auto w = open(editor, "Sliver", {Point{200, 200}, c.size});
    EXPECT_EQ(listedIds(), c.listed ? std::vector<std::uint32_t>{w} : std::vector<std::uint32_t>{})
        << c.size.width << " x " << c.size.height;
}

INSTANTIATE_TEST_SUITE_P(Enumeration, SmallWindows,
                         ::testing::Values(SizeCase{{1, 300}, false}, SizeCase{{300, 1}, false},
                                           SizeCase{{2, 2}, true}, SizeCase{{1.5, 300}, true}));

// Windows of one application stacked on exactly the same frame.
struct SameFrameCase {
    const char* what;
    std::string frontTitle, backTitle;              // accessibility titles
    std::optional<std::string> frontName, backName; // window-list names
    bool listReversed;
    bool pairedByName; // else the first accessibility window takes the first matching record
};

class SameFrame : public Enumeration, public ::testing::WithParamInterface<SameFrameCase> {
protected:
    // About the records' names, which only Screen Recording lets through.
    SameFrame() { world.grantAtLaunch(Permission::screenRecording); }
};

TEST_P(SameFrame, WindowsAreToldApart) {
    const auto& c = GetParam();
    const Rect frame{100, 100, 800, 600};
    const auto named = [](std::optional<std::string> name) {
        return [name](SimWindow& w) {
            w.listNameFollowsTitle = false;
            w.listName = name;
        };
    };
    // Opened back first, so the window opened second is frontmost in its application.
    const auto back = open(editor, c.backTitle, frame, named(c.backName));
    const auto front = open(editor, c.frontTitle, frame, named(c.frontName));
    if (c.listReversed)
        reverseList();

    const auto placed = accessor.allWindows();

    ASSERT_EQ(placed.size(), 2u) << c.what;
    // The application lists its windows front to back.
    EXPECT_EQ(windowOf(placed[0].element), front) << c.what;
    EXPECT_EQ(windowOf(placed[1].element), back) << c.what;
    EXPECT_EQ(placed[0].window.title, c.frontTitle) << c.what;
    // With usable names, ids follow the names whichever way the list runs.
    if (c.pairedByName) {
        EXPECT_EQ(placed[0].window.id, front) << c.what;
        EXPECT_EQ(placed[1].window.id, back) << c.what;
    } else {
        // Without usable names, records are taken in list order, so a reversed list gives the
        // front element the back window's record.
        const auto firstRecord = c.listReversed ? back : front;
        const auto secondRecord = c.listReversed ? front : back;
        EXPECT_EQ(placed[0].window.id, firstRecord) << c.what;
        EXPECT_EQ(placed[1].window.id, secondRecord) << c.what;
    }
}

// The canonically equivalent cases pair a precomposed title with a combining-form list name, so
// name matching must treat them as equal; "no title matches a name" falls back to list order.
INSTANTIATE_TEST_SUITE_P(
    Enumeration, SameFrame,
    ::testing::Values(SameFrameCase{"names, list front to back", "A", "B", "A", "B", false, true},
                      SameFrameCase{"names, list back to front", "A", "B", "A", "B", true, true},
                      SameFrameCase{"canonically equivalent name, list back to front",
                                    cafePrecomposed, "Cafe", cafeCombining, "Cafe", true, true},
                      SameFrameCase{"canonically equivalent name, list front to back",
                                    cafePrecomposed, "Cafe", cafeCombining, "Cafe", false, true},
                      SameFrameCase{"no names, list front to back", "Doc 1", "Doc 2", std::nullopt,
                                    std::nullopt, false, false},
                      SameFrameCase{"no names, list back to front", "Doc 1", "Doc 2", std::nullopt,
                                    std::nullopt, true, false},
                      SameFrameCase{"no title matches a name", "Doc 1", "Doc 2", "Other", "Else",
                                    true, false}));

TEST_F(Enumeration, EachRecordIsUsedOnce) {
    const Rect frame{100, 100, 800, 600};
    const auto back = open(editor, "A", frame);
    const auto front = open(editor, "A", frame);
    // The list lost the front window's record: only one of the two can be reported.
    list.edit = [&](PlistValue& info) {
        PlistValue::Array kept;
        for (const auto& r : *info.asArray())
            if (r.find(windowlist::keyNumber)->asUInt32() != front)
                kept.push_back(r);
        info = PlistValue(std::move(kept));
    };
    const auto placed = accessor.allWindows();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].window.id, back);
    // Both windows are titled "A" on one frame, so the front accessibility window takes the only
    // record and the back window gets none.
    EXPECT_EQ(windowOf(placed[0].element), front) << "the first accessibility window took it";
}

struct TitleCase {
    const char* what;
    std::string axTitle;
    std::optional<std::string> listName;
    std::string title;
};

class Titles : public Enumeration, public ::testing::WithParamInterface<TitleCase> {
protected:
    // About the records' names, which only Screen Recording lets through.
    Titles() { world.grantAtLaunch(Permission::screenRecording); }
};

// The cases show the order: the accessibility title when it is not empty, else the list name, else
// an empty title.
TEST_P(Titles, AccessibilityTitleElseListName) {
    const auto& c = GetParam();
    open(editor, c.axTitle, {100, 100, 800, 600}, [&](SimWindow& w) {
        w.listNameFollowsTitle = false;
        w.listName = c.listName;
    });
    const auto placed = accessor.allWindows();
    ASSERT_EQ(placed.size(), 1u) << c.what;
    EXPECT_EQ(placed[0].window.title, c.title) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Enumeration, Titles,
    ::testing::Values(TitleCase{"both", "Draft", "Other", "Draft"},
                      TitleCase{"empty accessibility title", "", "Inbox", "Inbox"},
                      TitleCase{"empty title, no list name", "", std::nullopt, ""}));

struct HiddenCase {
    const char* what;
    std::function<void(World&, std::uint32_t window, std::int32_t pid)> hide;
};

class NotOnScreen : public Enumeration, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(NotOnScreen, IsNotReported) {
    const auto& c = GetParam();
    const auto shown = open(mail, "Inbox", {300, 200, 900, 700});
    const auto hidden = open(editor, "Notes.txt", {100, 100, 800, 600});
    // Only the editor window is hidden, so Mail's window alone must remain.
    c.hide(world, hidden, editor);
    EXPECT_THAT(listedIds(), ElementsAre(shown)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Enumeration, NotOnScreen,
    ::testing::Values(
        HiddenCase{"minimized",
                   [](World& w, std::uint32_t n, std::int32_t) { w.setMinimized(n, true); }},
        HiddenCase{"on another Space", [](World& w, std::uint32_t n,
                                          std::int32_t) { w.findWindow(n)->otherSpace = true; }},
        HiddenCase{
            "of a hidden application",
            [](World& w, std::uint32_t, std::int32_t pid) { w.findApp(pid)->hidden = true; }},
        HiddenCase{"full screen",
                   [](World& w, std::uint32_t n, std::int32_t) { w.setFullScreen(n, true); }},
        HiddenCase{"above the normal window level",
                   [](World& w, std::uint32_t n, std::int32_t) { w.findWindow(n)->layer = 3; }}));

TEST_F(Enumeration, WindowChangedAfterListingIsLeftOut) {
    // The list and the applications are asked one after the other; what happens in
    // between is seen by the second question.
    const auto kept = open(mail, "Inbox", {300, 200, 900, 700});
    const auto minimized = open(editor, "Notes.txt", {100, 100, 800, 600});
    const auto closed = open(editor, "Todo.txt", {50, 60, 500, 400});
    // Both changes land after the list has been read, so the list still has both records, yet
    // neither window may be reported.
    list.afterListing = [&] {
        world.setMinimized(minimized, true);
        world.closeWindow(closed);
    };
    EXPECT_THAT(listedIds(), ElementsAre(kept));
}

TEST_F(Enumeration, WithoutAccessibilityPermissionNothingIsReported) {
    open(editor, "Notes.txt", {100, 100, 800, 600});
    open(mail, "Inbox", {300, 200, 900, 700});
    world.revoke(Permission::accessibility);

    // The list is queried directly to show that it still holds both records while the accessor
    // reports none.
    auto info = desktop.windowList().copyWindowInfo(17, 0);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->asArray()->size(), 2u) << "the window list itself needs no permission";
    EXPECT_THAT(accessor.allWindows(), IsEmpty());
}

TEST_F(Enumeration, GridmeresOwnWindowsNeverAppear) {
    const auto other = open(mail, "Inbox", {300, 200, 900, 700});
    open(world.ownPid(), "Snap Assist", {0, 25, 720, 875});
    // The popover sits on layer 3, so the own-process check is not the only reason it could drop
    // out; the Snap Assist window on the normal level tests that check alone.
    open(world.ownPid(), "Popover", {400, 300, 300, 200}, [](SimWindow& w) { w.layer = 3; });
    EXPECT_THAT(listedIds(), ElementsAre(other));
    EXPECT_EQ(calls("Accessibility.createApplication"), 1u)
        << "Gridmere's own process is not even asked";
}

struct FieldFaultCase {
    const char* key;
    ListFieldFault fault;
    bool listed;
    std::string appName; // when listed
    std::string title;   // when listed (the accessibility title is empty)
};

void PrintTo(const FieldFaultCase& c, std::ostream* os) {
    *os << c.key
        << (c.fault == ListFieldFault::missing     ? " missing"
            : c.fault == ListFieldFault::wrongType ? " mistyped"
                                                   : " intact");
}

class ListFieldFaults : public Enumeration, public ::testing::WithParamInterface<FieldFaultCase> {
protected:
    // About the records' names, which only Screen Recording lets through.
    ListFieldFaults() { world.grantAtLaunch(Permission::screenRecording); }
};

// The faulty window's accessibility title is empty, so its title can only come from the list name
// "Report".
TEST_P(ListFieldFaults, RecordWithFaultyField) {
    const auto& c = GetParam();
    const auto good = open(mail, "Inbox", {300, 200, 900, 700});
    const auto faulty = open(editor, "", {100, 100, 800, 600}, [&](SimWindow& w) {
        w.listNameFollowsTitle = false;
        w.listName = "Report";
        w.listFaults[c.key] = c.fault;
    });
    const auto placed = accessor.allWindows();
    std::map<std::uint32_t, ManagedWindow> byId;
    for (const auto& p : placed)
        byId[p.window.id] = p.window;
    ASSERT_TRUE(byId.contains(good)) << c.key;
    EXPECT_EQ(byId.size(), c.listed ? 2u : 1u) << c.key;
    // A field fault that drops the record leaves only the good window, so the name checks run only
    // for listed cases.
    if (c.listed && byId.contains(faulty)) {
        EXPECT_EQ(byId[faulty].appName, c.appName) << c.key;
        EXPECT_EQ(byId[faulty].title, c.title) << c.key;
    }
}

// A missing or mistyped layer, pid, number or bounds drops the record; an owner name fault keeps
// it with an empty application name, and a name fault keeps it with an empty title.
INSTANTIATE_TEST_SUITE_P(
    Enumeration, ListFieldFaults,
    ::testing::Values(
        FieldFaultCase{windowlist::keyLayer, ListFieldFault::missing, false, "", ""},
        FieldFaultCase{windowlist::keyLayer, ListFieldFault::wrongType, false, "", ""},
        FieldFaultCase{windowlist::keyOwnerPID, ListFieldFault::missing, false, "", ""},
        FieldFaultCase{windowlist::keyOwnerPID, ListFieldFault::wrongType, false, "", ""},
        FieldFaultCase{windowlist::keyNumber, ListFieldFault::missing, false, "", ""},
        FieldFaultCase{windowlist::keyNumber, ListFieldFault::wrongType, false, "", ""},
        FieldFaultCase{windowlist::keyBounds, ListFieldFault::missing, false, "", ""},
        FieldFaultCase{windowlist::keyBounds, ListFieldFault::wrongType, false, "", ""},
        FieldFaultCase{windowlist::keyOwnerName, ListFieldFault::none, true, "Editor", "Report"},
        FieldFaultCase{windowlist::keyOwnerName, ListFieldFault::missing, true, "", "Report"},
        FieldFaultCase{windowlist::keyOwnerName, ListFieldFault::wrongType, true, "", "Report"},
        FieldFaultCase{windowlist::keyName, ListFieldFault::missing, true, "Editor", ""},
        FieldFaultCase{windowlist::keyName, ListFieldFault::wrongType, true, "Editor", ""}));

// Values of the right general kind but not the exact one the reader asks for.
struct ValueCase {
    const char* what;
    const char* key;
    PlistValue value;
    bool listed;
};

class ListFieldValues : public Enumeration, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ListFieldValues, RecordWithUnusualValue) {
    const auto& c = GetParam();
    const auto w = open(editor, "Notes.txt", {100, 100, 800, 600});
    list.edit = [&](PlistValue& info) {
        editRecord(info, w, [&](PlistValue::Dictionary& r) { r[c.key] = c.value; });
    };
    EXPECT_EQ(listedIds(), c.listed ? std::vector<std::uint32_t>{w} : std::vector<std::uint32_t>{})
        << c.what;
}

// Builds a bounds dictionary from values of any type, so one field at a time can be given the
// wrong kind.
PlistValue bounds(PlistValue x, PlistValue y, PlistValue width, PlistValue height) {
    PlistValue::Dictionary d{{"X", x}, {"Y", y}, {"Width", width}, {"Height", height}};
    return PlistValue(std::move(d));
}

// Integer bounds are accepted, while a layer given as a real or a boolean, a negative or 33-bit
// number, or a 33-bit pid drops the record.
INSTANTIATE_TEST_SUITE_P(
    Enumeration, ListFieldValues,
    ::testing::Values(
        ValueCase{"layer as a real", windowlist::keyLayer, PlistValue(0.0), false},
        ValueCase{"layer as a boolean", windowlist::keyLayer, PlistValue(false), false},
        ValueCase{"pid beyond 32 bits", windowlist::keyOwnerPID,
                  PlistValue(std::int64_t{1} << 32 | 500), false},
        ValueCase{"negative window number", windowlist::keyNumber, PlistValue(-1), false},
        ValueCase{"window number beyond 32 bits", windowlist::keyNumber,
                  PlistValue(std::int64_t{1} << 32), false},
        ValueCase{"bounds without a height", windowlist::keyBounds,
                  PlistValue(PlistValue::Dictionary{{"X", 100.0}, {"Y", 100.0}, {"Width", 800.0}}),
                  false},
        ValueCase{"bounds with a text width", windowlist::keyBounds,
                  bounds(100.0, 100.0, "800", 600.0), false},
        ValueCase{"bounds with a boolean x", windowlist::keyBounds,
                  bounds(true, 100.0, 800.0, 600.0), false},
        ValueCase{"bounds in integers", windowlist::keyBounds, bounds(100, 100, 800, 600), true},
        ValueCase{"owner name as a number", windowlist::keyOwnerName, PlistValue(7), true}));

struct ListCase {
    const char* what;
    std::function<void(PlistValue&)> edit;
};

class WholeList : public Enumeration, public ::testing::WithParamInterface<ListCase> {};

// A list that is not an array of dictionaries gives nothing at all, even when it still holds the
// valid record for this window.
TEST_P(WholeList, UnusableListGivesNothing) {
    open(editor, "Notes.txt", {100, 100, 800, 600});
    list.edit = GetParam().edit;
    EXPECT_THAT(accessor.allWindows(), IsEmpty()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Enumeration, WholeList,
                         ::testing::Values(ListCase{"a dictionary instead of an array",
                                                    [](PlistValue& info) {
                                                        info = PlistValue(PlistValue::Dictionary{});
                                                    }},
                                           ListCase{"an array holding a non-dictionary",
                                                    [](PlistValue& info) {
                                                        PlistValue::Array records = *info.asArray();
                                                        records.push_back(PlistValue("stray"));
                                                        info = PlistValue(std::move(records));
                                                    }}));

TEST_F(Enumeration, NoWindowListGivesNothing) {
    open(editor, "Notes.txt", {100, 100, 800, 600});
    world.faults().windowListUnavailable = true;
    EXPECT_THAT(accessor.allWindows(), IsEmpty());
}

struct AttributeFaultCase {
    const char* attribute;
    bool listed;
};

void PrintTo(const AttributeFaultCase& c, std::ostream* os) {
    *os << c.attribute << " mistyped";
}

class WindowAttributeFaults : public Enumeration,
                              public ::testing::WithParamInterface<AttributeFaultCase> {};

TEST_P(WindowAttributeFaults, MistypedAttribute) {
    const auto& c = GetParam();
    const auto w = open(editor, "Notes.txt", {100, 100, 800, 600},
                        [&](SimWindow& sw) { sw.mistypedAttributes.push_back(c.attribute); });
    EXPECT_EQ(listedIds(), c.listed ? std::vector<std::uint32_t>{w} : std::vector<std::uint32_t>{})
        << c.attribute;
}

// A mistyped position or size drops the window, because no frame can be read from it.
INSTANTIATE_TEST_SUITE_P(Enumeration, WindowAttributeFaults,
                         ::testing::Values(AttributeFaultCase{"AXPosition", false},
                                           AttributeFaultCase{"AXSize", false},
                                           // An unreadable minimized state does not hide it.
                                           AttributeFaultCase{"AXMinimized", true}));

TEST_F(Enumeration, ApplicationWithUnreadableWindowsContributesNothing) {
    const auto shown = open(mail, "Inbox", {300, 200, 900, 700});
    open(editor, "Notes.txt", {100, 100, 800, 600});
    // With the application's window list unreadable, its window is left out while Mail's window
    // still appears.
    world.findApp(editor)->mistypedAttributes.push_back("AXWindows");
    EXPECT_THAT(listedIds(), ElementsAre(shown));
}

TEST_F(Enumeration, UnresponsiveApplicationCostsOneShortTimeout) {
    const auto shown = open(mail, "Inbox", {300, 200, 900, 700});
    open(editor, "Notes.txt", {100, 100, 800, 600});
    open(editor, "Todo.txt", {50, 60, 500, 400});
    world.findApp(editor)->unresponsive = true;
    // The other application answers at once, so the clock shows the wait alone.
    world.findApp(mail)->latency = AnswerTimes::fixed(0);
    const double before = desktop.runLoop().now();

    EXPECT_THAT(listedIds(), ElementsAre(shown));
    // Editor has two windows but costs a single 0.25 s wait.
    EXPECT_DOUBLE_EQ(desktop.runLoop().now() - before, 0.25)
        << "one wait on the application element's own timeout";
}

TEST_F(Enumeration, WindowClosedAfterListingCanStillBeAddressedHarmlessly) {
    const auto a = open(editor, "Notes.txt", {100, 100, 800, 600});
    const auto b = open(mail, "Inbox", {300, 200, 900, 700});
    const auto placed = accessor.allWindows();
    ASSERT_EQ(placed.size(), 2u);
    world.closeWindow(a);
    for (const auto& p : placed)
        accessor.setFrame(p.element, {0, 25, 720, 875});
    EXPECT_EQ(world.findWindow(a), nullptr);
    EXPECT_EQ(frameOf(b), Rect(0, 25, 720, 875));
    for (const auto& p : placed) {
        if (p.window.id == a) {
            // The closed window's element yields no frame.
            EXPECT_FALSE(accessor.frame(p.element));
        }
    }
}

} // namespace
} // namespace gridmere::sim

/*
 * Checks UserLayouts, which decodes a JSON array of user snap layouts and reads it from
 * layouts.json in the application support folder. UserLayouts::decode returns the kept layouts and
 * a reason for each entry left out, or an error when the whole text is unreadable; the
 * parameterized cases pin down the rules for ids, names and zones and the exact wording of each
 * reason. The file tests build a UserLayouts over a simulated file system, log and run loop that
 * share one call counter. They check that refresh rereads only changed files, that removal empties
 * the list, and that a damaged file is put aside under a timestamped name.
 */
#include "core/UserLayouts.hpp"

#include "sim/SimFileSystem.hpp"
#include "sim/SimLog.hpp"
#include "sim/SimRunLoop.hpp"
#include "support/CaseNames.hpp"
#include "support/TestFolder.hpp"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace gridmere {
namespace {

using testsupport::PrintTo;

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One entry of layouts.json, in a file with a valid first entry ("keep") that claims the
// id the duplicate cases reuse: whether the entry is kept, and if not, the log's reason.
struct EntryCase {
    const char* what;
    std::string entry;
    std::string leftOut; // empty: kept
};

class LayoutEntries : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LayoutEntries, AreKeptOrLeftOutWithTheirReason) {
    const auto& c = GetParam();
    // The "keep" entry is index 0 and the case's entry index 1, which is why each reason starts
    // with "[1]"; reasons for problems found once the id is accepted also quote it.
    const std::string text =
        R"([{"id": "keep", "name": "Keep", "zones": [[0, 0, 1, 1]]}, )" + c.entry + "]";
    const auto decoded = UserLayouts::decode(text);
    // A bad entry never makes the whole file unreadable: layouts stays set and only that entry is
    // dropped.
    ASSERT_TRUE(decoded.layouts) << decoded.error;
    if (c.leftOut.empty()) {
        EXPECT_THAT(decoded.leftOut, IsEmpty());
        EXPECT_EQ(decoded.layouts->size(), 2u);
    } else {
        EXPECT_THAT(decoded.leftOut, ElementsAre(c.leftOut));
        ASSERT_EQ(decoded.layouts->size(), 1u) << "the valid entry stays";
        EXPECT_EQ(decoded.layouts->front().id, "keep");
    }
}

// Twelve zones 0.08 wide at x = i/12; std::to_string prints six decimals, so the last zone starts
// at 0.916667 and ends at 0.996667, inside the unit square, and appending one more makes thirteen,
// one past the limit.
const std::string twelveZones = [] {
    std::string zones;
    for (int i = 0; i < 12; ++i)
        zones += std::string(i ? ", " : "") + "[" + std::to_string(i / 12.0) + ", 0, 0.08, 1]";
    return zones;
}();
// Exactly 64 characters, the longest accepted id; the "id too long" case appends one letter to
// reach 65.
const std::string longestId(64, 'a');
// 64 characters, each two bytes in UTF-8: the limit is in characters, not bytes.
const std::string longestName = [] {
    // 128 bytes but 64 characters; the "name too long" case appends one letter for 65 characters.
    std::string name;
    for (int i = 0; i < 64; ++i)
        name += "\xC3\xA9";
    return name;
}();

// 0.6666666667 + 0.3333333334 ends 1e-10 past 1 and is still accepted; 0.05 is the smallest width
// or height kept and 0.049 is rejected; a negative height fails the size check, not the bounds
// check; in "outside to the right" the second zone ends at 0.6 + 0.5 = 1.1 and is the one
// reported; an integer far too large is still read as a number and fails the bounds check, unlike
// 1e400 below, which makes the whole file unreadable.
INSTANTIATE_TEST_SUITE_P(
    Rules, LayoutEntries,
    ::testing::Values(
        EntryCase{
            "valid",
            R"({"id": "Wide_Centre-2", "name": "Wide Centre", "zones": [[0.2, 0, 0.6, 1], [0, 0, 0.2, 1], [0.8, 0, 0.2, 1]], "note": "extra keys are ignored"})",
            ""},
        EntryCase{"twelve zones",
                  R"({"id": "many", "name": "Many", "zones": [)" + twelveZones + "]}", ""},
        EntryCase{"longest id and name",
                  R"({"id": ")" + longestId + R"(", "name": ")" + longestName +
                      R"(", "zones": [[0, 0, 1, 1]]})",
                  ""},
        EntryCase{
            "thirds written in decimals, a hair past 1",
            R"({"id": "hair", "name": "Hair", "zones": [[0.6666666667, 0, 0.3333333334, 1]]})", ""},
        EntryCase{"smallest zone",
                  R"({"id": "small", "name": "Small", "zones": [[0.95, 0.95, 0.05, 0.05]]})", ""},
        EntryCase{"not an object", R"([1, 2])", "[1]: not an object"},
        EntryCase{"no id", R"({"name": "X", "zones": [[0, 0, 1, 1]]})",
                  "[1]: \"id\" is missing or not text"},
        EntryCase{"numeric id", R"({"id": 7, "name": "X", "zones": [[0, 0, 1, 1]]})",
                  "[1]: \"id\" is missing or not text"},
        EntryCase{"empty id", R"({"id": "", "name": "X", "zones": [[0, 0, 1, 1]]})",
                  "[1]: the id is not 1 to 64 letters, digits, \"-\" or \"_\""},
        EntryCase{"id too long",
                  R"({"id": ")" + longestId + R"(b", "name": "X", "zones": [[0, 0, 1, 1]]})",
                  "[1]: the id is not 1 to 64 letters, digits, \"-\" or \"_\""},
        EntryCase{"id with a space", R"({"id": "my layout", "name": "X", "zones": [[0, 0, 1, 1]]})",
                  "[1]: the id is not 1 to 64 letters, digits, \"-\" or \"_\""},
        EntryCase{"id with a line break", R"({"id": "a\nb", "name": "X", "zones": [[0, 0, 1, 1]]})",
                  "[1]: the id is not 1 to 64 letters, digits, \"-\" or \"_\""},
        EntryCase{"built-in id", R"({"id": "halves", "name": "X", "zones": [[0, 0, 1, 1]]})",
                  "[1] \"halves\": the id is a built-in layout's"},
        EntryCase{"duplicate id", R"({"id": "keep", "name": "Again", "zones": [[0, 0, 1, 1]]})",
                  "[1] \"keep\": the id is already taken by [0]"},
        EntryCase{"no name", R"({"id": "x", "zones": [[0, 0, 1, 1]]})",
                  "[1] \"x\": \"name\" is missing or not text"},
        EntryCase{"empty name", R"({"id": "x", "name": "", "zones": [[0, 0, 1, 1]]})",
                  "[1] \"x\": the name is not 1 to 64 characters"},
        EntryCase{"name too long",
                  R"({"id": "x", "name": ")" + longestName + R"(e", "zones": [[0, 0, 1, 1]]})",
                  "[1] \"x\": the name is not 1 to 64 characters"},
        EntryCase{"no zones", R"({"id": "x", "name": "X"})",
                  "[1] \"x\": \"zones\" is missing or not an array"},
        EntryCase{"zones not an array", R"({"id": "x", "name": "X", "zones": {}})",
                  "[1] \"x\": \"zones\" is missing or not an array"},
        EntryCase{"empty zones", R"({"id": "x", "name": "X", "zones": []})",
                  "[1] \"x\": it has 0 zones, not 1 to 12"},
        EntryCase{"thirteen zones",
                  R"({"id": "x", "name": "X", "zones": [)" + twelveZones + R"(, [0, 0, 1, 1]]})",
                  "[1] \"x\": it has 13 zones, not 1 to 12"},
        EntryCase{"three numbers", R"({"id": "x", "name": "X", "zones": [[0, 0, 1]]})",
                  "[1] \"x\": zones[0] is not four numbers [x, y, w, h]"},
        EntryCase{"a text number", R"({"id": "x", "name": "X", "zones": [[0, "0", 1, 1]]})",
                  "[1] \"x\": zones[0] is not four numbers [x, y, w, h]"},
        EntryCase{"an object zone",
                  R"({"id": "x", "name": "X", "zones": [{"x": 0, "y": 0, "w": 1, "h": 1}]})",
                  "[1] \"x\": zones[0] is not four numbers [x, y, w, h]"},
        EntryCase{"too narrow", R"({"id": "x", "name": "X", "zones": [[0, 0, 0.049, 1]]})",
                  "[1] \"x\": zones[0] is narrower or shorter than 0.05"},
        EntryCase{"negative height", R"({"id": "x", "name": "X", "zones": [[0, 1, 1, -1]]})",
                  "[1] \"x\": zones[0] is narrower or shorter than 0.05"},
        EntryCase{"outside to the right",
                  R"({"id": "x", "name": "X", "zones": [[0, 0, 0.5, 1], [0.6, 0, 0.5, 1]]})",
                  "[1] \"x\": zones[1] reaches outside the unit square"},
        EntryCase{"outside above", R"({"id": "x", "name": "X", "zones": [[0, -0.1, 1, 0.5]]})",
                  "[1] \"x\": zones[0] reaches outside the unit square"},
        EntryCase{"huge integer",
                  R"({"id": "x", "name": "X", "zones": [[0, 0, 18446744073709551615, 1]]})",
                  "[1] \"x\": zones[0] reaches outside the unit square"}));

// All fourteen entries, l0 to l13, are valid; the first twelve are kept in file order, so the last
// kept is l11, and l12 and l13 each get their own reason.
TEST(LayoutFile, KeepsTheFirstTwelveLayoutsAndSaysWhichWereLeftOut) {
    std::string text = "[";
    for (int i = 0; i < 14; ++i)
        text += std::string(i ? ", " : "") + R"({"id": "l)" + std::to_string(i) +
                R"(", "name": "L", "zones": [[0, 0, 1, 1]]})";
    const auto decoded = UserLayouts::decode(text + "]");
    ASSERT_TRUE(decoded.layouts);
    ASSERT_EQ(decoded.layouts->size(), 12u);
    EXPECT_EQ(decoded.layouts->back().id, "l11");
    EXPECT_THAT(decoded.leftOut, ElementsAre("[12] \"l12\": there are already 12 layouts",
                                             "[13] \"l13\": there are already 12 layouts"));
}

TEST(LayoutFile, ReadsZonesAsWritten) {
    const auto decoded =
        UserLayouts::decode(R"([{"id": "w", "name": "Wide", "zones": [[0.25, 0.1, 0.5, 0.8]]}])");
    ASSERT_TRUE(decoded.layouts);
    // Zones come back as the numbers written in the file, in [x, y, w, h] order, with no scaling
    // or rounding.
    EXPECT_EQ(decoded.layouts->front(),
              (SnapLayout{"w", "Wide", {NormalizedRect{0.25, 0.1, 0.5, 0.8}}}));
}

struct UnreadableCase {
    const char* what;
    std::string text;
    std::string error;
};

class UnreadableLayoutFiles : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableLayoutFiles, GiveNoLayoutsAndSayWhy) {
    const auto decoded = UserLayouts::decode(GetParam().text);
    EXPECT_FALSE(decoded.layouts);
    EXPECT_THAT(decoded.error, ::testing::StartsWith(GetParam().error));
}

// The NUL case is five bytes long so that the text after the NUL counts; the NUL sits at index 2,
// right after "[]". A top-level object parses as JSON but is not an array, so its error does not
// start with "not JSON", while a number beyond double range fails the parse itself.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableLayoutFiles,
    ::testing::Values(UnreadableCase{"NUL", std::string("[]\0[]", 5),
                                     "not JSON: a NUL byte at offset 2"},
                      UnreadableCase{"not JSON", "[{", "not JSON: "},
                      UnreadableCase{"empty", "", "not JSON: "},
                      UnreadableCase{"a number too large for a double",
                                     R"([{"id": "x", "name": "X", "zones": [[0, 0, 1e400, 1]]}])",
                                     "not JSON: number overflow"},
                      UnreadableCase{"an object", R"({"id": "x"})", "not an array"}));

// The file on disk: read when made, read again only once it changed, and a damaged one
// kept aside byte for byte.
class UserLayoutsFileTest : public ::testing::Test {
protected:
    // Each test works in its own temporary folder, which the simulated file system takes as its
    // root.
    testsupport::TestFolder tempFolder{"gridmere-layouts"};
    // Shared by the run loop, file system and log, so a test can read how often a call such as
    // FileSystem.readFile was made.
    sim::CallCounter counter;
    sim::SimRunLoop runLoop{counter};
    sim::SimFileSystem files{counter, tempFolder.path()};
    // The clock given to the log always reads 0.
    sim::SimLog log{counter, [] { return 0.0; }};
    // The folder UserLayouts reads layouts.json from, under the simulated application support
    // directory.
    const fs::path folder = files.applicationSupportDirectory() / "Gridmere";
    const fs::path file = folder / "layouts.json";

    // Writes through std::ofstream in binary mode rather than through files, so an embedded NUL
    // reaches the disk as is.
    void put(const std::string& contents) {
        fs::create_directories(folder);
        std::ofstream(file, std::ios::binary) << contents;
    }
    // Reads every byte, NULs included, so a kept copy can be compared exactly with what was
    // written.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> ids(const UserLayouts& layouts) {
        std::vector<std::string> out;
        for (const auto& l : layouts.layouts())
            out.push_back(l.id);
        return out;
    }
};

TEST_F(UserLayoutsFileTest, ReadsAgainOnlyWhenTheFileChanged) {
    put(R"([{"id": "a", "name": "A", "zones": [[0, 0, 1, 1]]}])");
    UserLayouts layouts(files, log, runLoop);
    EXPECT_THAT(ids(layouts), ElementsAre("a"));

    // Taken just before refresh, so the check covers this refresh alone.
    const auto readsBefore = counter.get("FileSystem.readFile");
    // When the file has not changed since it was last read, refresh returns false and does not
    // read it.
    EXPECT_FALSE(layouts.refresh());
    EXPECT_EQ(counter.get("FileSystem.readFile"), readsBefore) << "unchanged: not read";

    put(R"([{"id": "b", "name": "B", "zones": [[0, 0, 1, 1]]}, {"id": "c", "name": "C", "zones": [[0, 0, 1, 1]]}])");
    // New contents make refresh return true and replace the list with the new file's entries.
    EXPECT_TRUE(layouts.refresh());
    EXPECT_THAT(ids(layouts), ElementsAre("b", "c"));

    fs::remove(file);
    // A removed file counts as a change and leaves no layouts, rather than keeping the last ones
    // read.
    EXPECT_TRUE(layouts.refresh());
    EXPECT_THAT(layouts.layouts(), IsEmpty());
    // Reading and removal never lead UserLayouts to write layouts.json.
    EXPECT_EQ(files.writeCount(file), 0u) << "never written";
}

TEST_F(UserLayoutsFileTest, LogsEachEntryLeftOutWhenRead) {
    put(R"([{"id": "a", "name": "A", "zones": [[0, 0, 1, 1]]}, {"id": "a", "name": "A", "zones": [[0, 0, 1, 1]]}])");
    // Entries left out are logged while the constructor reads the file, each with the file name
    // and the reason decode gave.
    UserLayouts layouts(files, log, runLoop);
    EXPECT_THAT(log.lines(), ElementsAre("Gridmere: layouts.json: left out [1] \"a\": the id is "
                                         "already taken by [0]"));
}

TEST_F(UserLayoutsFileTest, KeepsADamagedFileAsideWithItsBytes) {
    // Twenty-seven bytes with a NUL at index 11, after the id's closing quote; the explicit length
    // keeps the bytes that follow it.
    const std::string damaged("[{\"id\": \"a\"\0, \"name\": \"A\"}]", 27);
    put(damaged);
    // Moves the simulated clock on 61 seconds, and the kept file's name carries the resulting
    // time.
    runLoop.blockFor(61); // 2026-01-01 00:01:01 UTC on the simulated clock
    UserLayouts layouts(files, log, runLoop);
    EXPECT_THAT(layouts.layouts(), IsEmpty());
    // The damaged file is moved out of the way, so layouts.json no longer exists.
    EXPECT_FALSE(fs::exists(file));
    const auto kept = folder / "layouts.unreadable-20260101T000101Z.json";
    EXPECT_EQ(read(kept), damaged);
    EXPECT_THAT(log.lines(), ElementsAre("Gridmere: kept the unreadable layouts file as "
                                         "layouts.unreadable-20260101T000101Z.json beside "
                                         "layouts.json: not JSON: a NUL byte at offset 11"));

    // A second damaged file in the same second does not replace the first copy.
    put("{");
    // The "{" file is unreadable too; refresh still returns true because the contents changed, and
    // this copy gets a "-2" suffix because the first name is taken.
    EXPECT_TRUE(layouts.refresh());
    EXPECT_EQ(read(kept), damaged);
    EXPECT_EQ(read(folder / "layouts.unreadable-20260101T000101Z-2.json"), "{");
}

} // namespace
} // namespace gridmere

/*
 * Tests that a display setup's signature id is a 16-digit hex prefix of a SHA-256 over a canonical
 * string of per-display tokens. The expected ids are rebuilt from hand-written strings with
 * OpenSSL, so a change to the token format, the rank rules or the truncation fails. The
 * parameterized known setups pin the canonical string, the id and the arrangement together. The
 * other tests check that input order makes no difference, and which fields move the id and which
 * only move equality. The last part checks that current() on a simulated desktop leaves out
 * mirrors, displays without a uuid and active displays that no screen names.
 */
#include "display/TopologySignature.hpp"

#include "support/CaseNames.hpp"
#include "support/SimDesktop.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <string>
#include <vector>

namespace gridmere {
namespace {

using testsupport::PrintTo;

// The expected id, computed here from a canonical string written out by hand, through
// OpenSSL's one-shot SHA256 rather than the code under test.
std::string expectedId(const std::string& canonical) {
    // Only the first 8 of the 32 digest bytes are used. Each becomes two lowercase hex digits,
    // high nibble first, so the id has 16 characters; a first byte of 0xe3 gives "e3".
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(canonical.data()), canonical.size(), digest);
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 8; ++i) {
        id += digits[digest[i] >> 4];
        id += digits[digest[i] & 15];
    }
    return id;
}

const std::string uuidA = "0A1B2C3D-0000-4000-8000-00000000000A";
const std::string uuidB = "0B1B2C3D-0000-4000-8000-00000000000B";
const std::string uuidC = "0C1B2C3D-0000-4000-8000-00000000000C";

// Every display gets the same 2880x1800 pixel size, so cases differ only in uuid, identity
// numbers, position and built-in flag. The braced order here must follow DisplayInfo's member
// order: uuid, vendor, model, serial, builtIn, pixelSize, position.
DisplayInfo display(const std::string& uuid, std::uint32_t vendor, std::uint32_t model,
                    std::uint32_t serial, Point position, bool builtIn = false) {
    return DisplayInfo{uuid, vendor, model, serial, builtIn, {2880, 1800}, position};
}

std::vector<std::string> uuidsOf(const TopologySignature& s) {
    std::vector<std::string> uuids;
    for (const auto& d : s.displays)
        uuids.push_back(d.uuid);
    return uuids;
}

// Tokens in `canonical` are uuid|vendor|model|serial|rank, sorted by uuid and joined by ';'. The
// rank is the display's index in `arrangement`, which the cases order by x, then y, then uuid.
struct KnownSetup {
    const char* name;
    std::vector<DisplayInfo> input;
    std::string canonical;                // written by hand
    std::vector<std::string> arrangement; // expected order of `displays`
};

class KnownSetupTest : public ::testing::TestWithParam<KnownSetup> {};

TEST_P(KnownSetupTest, IdIsTheDigestOfTheHandWrittenCanonicalString) {
    const auto& setup = GetParam();
    const TopologySignature signature(setup.input);

    // Checking the string apart from the id shows whether a failure lies in the tokens or in the
    // digest step.
    EXPECT_EQ(TopologySignature::canonicalString(setup.input), setup.canonical);
    EXPECT_EQ(signature.id, expectedId(setup.canonical));
    EXPECT_EQ(uuidsOf(signature), setup.arrangement);
    // ASSERT stops the test here, so the hex-digit check below only runs on an id of the right
    // length.
    ASSERT_EQ(signature.id.size(), 16u);
    EXPECT_TRUE(std::all_of(signature.id.begin(), signature.id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    }));
}

// The name lambda makes each case's `name` its test name, so names must be unique and usable as
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Setups, KnownSetupTest,
    ::testing::Values(
        KnownSetup{"Empty", {}, "", {}},
        KnownSetup{"BuiltInPanel",
                   {display(uuidB, 1552, 41001, 0, {0, 0}, true)},
                   uuidB + "|1552|41001|0|0",
                   {uuidB}},
        // The external display left of the panel comes first in the arrangement; tokens
        // stay in uuid order and carry the ranks.
        KnownSetup{"ExternalOnTheLeft",
                   {display(uuidB, 1552, 41001, 0, {0, 0}, true),
                    display(uuidA, 7789, 30512, 16843009, {-2560, -200})},
                   uuidA + "|7789|30512|16843009|0;" + uuidB + "|1552|41001|0|1",
                   {uuidA, uuidB}},
        KnownSetup{"ExternalOnTheRight",
                   {display(uuidB, 1552, 41001, 0, {0, 0}, true),
                    display(uuidA, 7789, 30512, 16843009, {1440, -200})},
                   uuidA + "|7789|30512|16843009|1;" + uuidB + "|1552|41001|0|0",
                   {uuidB, uuidA}},
        // Stacked: the same x, ordered top to bottom.
        KnownSetup{"Stacked",
                   {display(uuidA, 1, 2, 3, {0, 0}), display(uuidB, 1, 2, 3, {0, -1080})},
                   uuidA + "|1|2|3|1;" + uuidB + "|1|2|3|0",
                   {uuidB, uuidA}},
        // Identical models at the same place (as mirroring leaves them): ordered by uuid,
        // and still two distinct tokens.
        KnownSetup{"IdenticalModelsSamePlace",
                   {display(uuidC, 4, 5, 6, {0, 0}), display(uuidA, 4, 5, 6, {0, 0})},
                   uuidA + "|4|5|6|0;" + uuidC + "|4|5|6|1",
                   {uuidA, uuidC}},
        // Two displays that claim one uuid share the later rank; their tokens keep the
        // order they were given in.
        KnownSetup{"SharedUUID",
                   {display(uuidA, 9, 9, 2, {1920, 0}), display(uuidA, 9, 9, 1, {0, 0})},
                   uuidA + "|9|9|2|1;" + uuidA + "|9|9|1|1",
                   {uuidA, uuidA}},
        KnownSetup{"LargestNumbers",
                   {display(uuidC, 4294967295u, 0, 4294967295u, {0, 0})},
                   uuidC + "|4294967295|0|4294967295|0",
                   {uuidC}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TopologySignatureTest, EmptySetupHasTheDigestOfNoInput) {
    // SHA-256 of the empty string begins e3b0c442 98fc1c14 (FIPS 180-4 test vector).
    EXPECT_EQ(TopologySignature(std::vector<DisplayInfo>{}).id, "e3b0c44298fc1c14");
    // A default-built signature must equal one built from an empty vector. An empty setup still
    // hashes the empty string rather than giving an empty id.
    EXPECT_EQ(TopologySignature().id, "e3b0c44298fc1c14");
    EXPECT_TRUE(TopologySignature().displays.empty());
}

TEST(TopologySignatureTest, InputOrderDoesNotMatter) {
    std::vector<DisplayInfo> input{display(uuidB, 1, 1, 1, {0, 0}, true),
                                   display(uuidC, 2, 2, 2, {1440, 0}),
                                   display(uuidA, 3, 3, 3, {-1920, 300})};
    // next_permutation only visits orders greater than the current one, so the input starts sorted
    // by uuid to cover all 3! = 6 orders.
    std::sort(input.begin(), input.end(),
              [](const DisplayInfo& a, const DisplayInfo& b) { return a.uuid < b.uuid; });
    const TopologySignature reference(input);
    // Sorted by x, A at -1920 comes before B at 0 and C at 1440.
    EXPECT_EQ(uuidsOf(reference), (std::vector<std::string>{uuidA, uuidB, uuidC}));
    do {
        EXPECT_EQ(TopologySignature(input), reference);
    } while (std::next_permutation(
        input.begin(), input.end(),
        [](const DisplayInfo& a, const DisplayInfo& b) { return a.uuid < b.uuid; }));
}

TEST(TopologySignatureTest, IdFollowsIdentityAndOrderOnly) {
    const std::vector<DisplayInfo> base{display(uuidA, 1, 1, 1, {0, 0}, true),
                                        display(uuidB, 2, 2, 2, {1440, 0})};
    const auto id = TopologySignature(base).id;

    auto changed = [&](auto edit) {
        auto displays = base;
        edit(displays);
        return TopologySignature(displays).id;
    };
    // Not part of the identity: resolution, built-in flag, exact coordinates.
    EXPECT_EQ(changed([](auto& d) { d[1].pixelSize = {5120, 2880}; }), id);
    EXPECT_EQ(changed([](auto& d) { d[0].isBuiltIn = false; }), id);
    // B at x 1441 is still right of A at 0, so the ranks, and with them the id, stay as they were.
    EXPECT_EQ(changed([](auto& d) { d[1].position = {1441, -500}; }), id);
    // Part of it: passing the other display, and each identity number.
    EXPECT_NE(changed([](auto& d) { d[1].position = {-1, 0}; }), id);
    EXPECT_NE(changed([](auto& d) { d[1].vendor = 3; }), id);
    EXPECT_NE(changed([](auto& d) { d[1].model = 3; }), id);
    EXPECT_NE(changed([](auto& d) { d[1].serial = 3; }), id);
    EXPECT_NE(changed([](auto& d) { d[1].uuid = uuidC; }), id);
    // But resolution is part of equality.
    auto resized = base;
    resized[1].pixelSize = {1, 1};
    // A new pixel size leaves the id alone, as shown above, yet the signatures compare unequal, so
    // equality looks at more than the id.
    EXPECT_NE(TopologySignature(resized), TopologySignature(base));
}

// ---------------------------------------------------------------------------------------
// The setup as the simulated system reports it

const std::string panelUUID = "B0000000-0000-4000-8000-00000000000B";
const std::string studioUUID = "A0000000-0000-4000-8000-00000000000A";
const std::string projectorUUID = "C0000000-0000-4000-8000-00000000000C";

// Fields left unset keep makeDisplay's values; the panel's serial must stay 0 to match panelToken.
sim::SimDisplay panel() {
    auto d = sim::World::makeDisplay("Panel", {0, 0, 1440, 900});
    d.uuid = panelUUID;
    d.vendor = 1552;
    d.model = 41001;
    d.builtin = true;
    return d;
}
sim::SimDisplay studio() {
    auto d = sim::World::makeDisplay("Studio", {-2560, -300, 2560, 1440});
    d.uuid = studioUUID;
    d.vendor = 1552;
    d.model = 44819;
    d.serial = 123456;
    return d;
}
// `mirrors` names the display being mirrored by its display name, as "Panel" in the mirroring
// case.
sim::SimDisplay projector(std::optional<std::string> mirrors) {
    auto d = sim::World::makeDisplay("Projector", {1440, 0, 1920, 1080});
    d.uuid = projectorUUID;
    d.vendor = 2;
    d.model = 3;
    d.serial = 4;
    d.mirrors = std::move(mirrors);
    return d;
}
// Takes the display by value and returns the edited copy, so a case can change one field inline in
// an initializer list.
template <typename F> sim::SimDisplay with(sim::SimDisplay d, F edit) {
    edit(d);
    return d;
}

struct SystemSetup {
    const char* name;
    std::vector<sim::SimDisplay> attached; // in the system's order
    std::string canonical;                 // written by hand
};

class CurrentSignatureFieldsTest : public sim::SimDesktopTest {
protected:
    CurrentSignatureFieldsTest() : SimDesktopTest("gridmere-display-unused") {}
};

class CurrentSignatureTest : public CurrentSignatureFieldsTest,
                             public ::testing::WithParamInterface<SystemSetup> {};

TEST_P(CurrentSignatureTest, IdIsTheDigestOfTheDisplaysThatTakePart) {
    // Displays are attached in the case's system order; the canonical string must not depend on
    // that order.
    for (const auto& d : GetParam().attached)
        world.attachDisplay(d);
    EXPECT_EQ(TopologySignature::current(desktop.platform()).id, expectedId(GetParam().canonical));
}

// Each token lacks only its rank, which every case appends as a digit.
const std::string panelToken = panelUUID + "|1552|41001|0|";
const std::string studioToken = studioUUID + "|1552|44819|123456|";
const std::string projectorToken = projectorUUID + "|2|3|4|";

INSTANTIATE_TEST_SUITE_P(
    Setups, CurrentSignatureTest,
    ::testing::Values(
        SystemSetup{"NoDisplays", {}, ""}, SystemSetup{"PanelAlone", {panel()}, panelToken + "0"},
        SystemSetup{"StudioOnTheLeft", {panel(), studio()}, studioToken + "0;" + panelToken + "1"},
        SystemSetup{"ProjectorSideBySide",
                    {panel(), projector(std::nullopt)},
                    panelToken + "0;" + projectorToken + "1"},
        // A mirror is no place of its own: the setup is the panel alone.
        SystemSetup{"ProjectorMirroringThePanel", {panel(), projector("Panel")}, panelToken + "0"},
        SystemSetup{"StudioWithoutUUID",
                    {panel(), with(studio(), [](auto& d) { d.uuid.reset(); })},
                    panelToken + "0"},
        // Screens name their displays: an active display no screen names takes no part...
        SystemSetup{"StudioScreenWithoutNumber",
                    {panel(), with(studio(), [](auto& d) { d.hasScreenNumber = false; })},
                    panelToken + "0"},
        // ...unless no screen names any display, when the filter is left out.
        SystemSetup{"NoScreenNumbers",
                    {with(panel(), [](auto& d) { d.hasScreenNumber = false; }),
                     with(studio(), [](auto& d) { d.hasScreenNumber = false; })},
                    studioToken + "0;" + panelToken + "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurrentSignatureFieldsTest, FillsEveryFieldFromTheDisplayServices) {
    world.attachDisplay(panel());
    // The studio's pixels are changed so that pixelSize in the result must come from the display's
    // pixels, not its frame of 2560x1440.
    world.attachDisplay(with(studio(), [](auto& d) { d.pixels = {3840, 2160}; }));
    const auto signature = TopologySignature::current(desktop.platform());
    // The result is in arrangement order, studio first because it lies to the left. Position is
    // the frame's origin, and the built-in flag is carried through.
    EXPECT_EQ(signature.displays,
              (std::vector<DisplayInfo>{
                  {studioUUID, 1552, 44819, 123456, false, {3840, 2160}, {-2560, -300}},
                  {panelUUID, 1552, 41001, 0, true, {2880, 1800}, {0, 0}}}));
}

} // namespace
} // namespace gridmere

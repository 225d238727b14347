#include "core/Layout.hpp"

#include "core/ScreenGeometry.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace gridmere {
namespace {

TEST(LayoutCatalog, HasTheSixLayoutsInPopoverOrder) {
    const auto& all = LayoutCatalog::all();
    ASSERT_EQ(all.size(), 6u);
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"fill", 1},   {"halves", 2},   {"split6040", 2},
        {"thirds", 3}, {"quarters", 4}, {"columns", 3}};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, expected[i].first);
        EXPECT_EQ(all[i].zones.size(), expected[i].second) << all[i].id;
    }
    EXPECT_EQ(all[2].name, "60 / 40");
    EXPECT_EQ(all[5].name, "Focus Columns");
    EXPECT_EQ(&LayoutCatalog::all(), &all) << "the catalog is built once";
}

TEST(LayoutCatalog, ThirdsAddUpExactly) {
    const auto& thirds = *LayoutCatalog::find("thirds");
    EXPECT_EQ(thirds.zones[1].x + thirds.zones[1].w, thirds.zones[2].x);
    EXPECT_EQ(thirds.zones[2].x + thirds.zones[2].w, 1.0);
}

struct ZoneCase {
    const char* layout;
    Rect outer;
    std::vector<Rect> frames;
};

class ZoneFrames : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneFrames, EdgesRoundedIndependently) {
    const auto& c = GetParam();
    const auto* layout = LayoutCatalog::find(c.layout);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->zones.size(), c.frames.size());
    for (std::size_t k = 0; k < c.frames.size(); ++k)
        EXPECT_EQ(LayoutCatalog::frame(layout->zones[k], c.outer), c.frames[k])
            << c.layout << " zone " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ZoneFrames,
    ::testing::Values(
        // 719.5 rounds up: the odd point goes left, the shared edge is 720 in both.
        ZoneCase{"halves", {0, 25, 1439, 875}, {{0, 25, 720, 875}, {720, 25, 719, 875}}},
        ZoneCase{"thirds",
                 {0, 25, 1000, 875},
                 {{0, 25, 333, 875}, {333, 25, 334, 875}, {667, 25, 333, 875}}},
        // 462.5 rounds to 463: rows of 438 and 437.
        ZoneCase{
            "quarters",
            {0, 25, 1440, 875},
            {{0, 25, 720, 438}, {720, 25, 720, 438}, {0, 463, 720, 437}, {720, 463, 720, 437}}},
        ZoneCase{"split6040", {0, 25, 1440, 875}, {{0, 25, 864, 875}, {864, 25, 576, 875}}},
        ZoneCase{"columns",
                 {0, 25, 1440, 875},
                 {{0, 25, 360, 875}, {360, 25, 720, 875}, {1080, 25, 360, 875}}},
        // Left of the primary display: -719.5 rounds away from zero to -720.
        ZoneCase{"halves", {-1439, 0, 1439, 900}, {{-1439, 0, 719, 900}, {-720, 0, 720, 900}}},
        ZoneCase{"fill", {10.4, 25.5, 999.3, 874.6}, {{10, 26, 1000, 874}}}));

// Gaps: every pair of neighbours exactly `gap` apart and every outer edge `gap` inside
// the frame, odd gaps and odd widths included.
struct GapCase {
    const char* layout;
    Rect outer;
    int gap;
    std::vector<Rect> frames;
};

class GapFrames : public ::testing::TestWithParam<GapCase> {};

TEST_P(GapFrames, InsetByWholeGapsBetweenNeighboursAndAtTheEdges) {
    const auto& c = GetParam();
    const auto* layout = LayoutCatalog::find(c.layout);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->zones.size(), c.frames.size());
    for (std::size_t k = 0; k < c.frames.size(); ++k)
        EXPECT_EQ(LayoutCatalog::frame(layout->zones[k], c.outer, c.gap), c.frames[k])
            << c.layout << " zone " << k << " gap " << c.gap;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GapFrames,
    ::testing::Values(
        GapCase{"halves", {0, 25, 1440, 875}, 0, {{0, 25, 720, 875}, {720, 25, 720, 875}}},
        GapCase{"halves", {0, 25, 1440, 875}, 10, {{10, 35, 705, 855}, {725, 35, 705, 855}}},
        // 10-point gutters both ways; the odd row height (438 over 437) stays with the top.
        GapCase{
            "quarters",
            {0, 25, 1440, 875},
            10,
            {{10, 35, 705, 423}, {725, 35, 705, 423}, {10, 468, 705, 422}, {725, 468, 705, 422}}},
        // An odd gap: 3 points on the right of the shared edge, 2 on its left.
        GapCase{"thirds",
                {0, 25, 1000, 875},
                5,
                {{5, 30, 326, 865}, {336, 30, 329, 865}, {670, 30, 325, 865}}},
        // Left of the primary display, where rounding goes away from zero.
        GapCase{"halves", {-1439, 0, 1439, 900}, 64, {{-1375, 64, 623, 772}, {-688, 64, 624, 772}}},
        GapCase{"fill", {0, 25, 1440, 875}, 64, {{64, 89, 1312, 747}}}));

TEST(GapFrames, AnAxisTooSmallForTheGapKeepsTheZoneEdges) {
    // 50 points wide and 64 of gap on each side: no room, so the window keeps the zone's
    // width; its height, which has room, still gets the gap.
    EXPECT_EQ(LayoutCatalog::frame({0.5, 0, 0.05, 1}, {0, 0, 1000, 900}, 64),
              (Rect{500, 64, 50, 772}));
}

// On a screen taller than it is wide the built-in layouts turn: columns become rows in the
// same order; Fill and Quarters stay. A layout of the user's is used as written.
TEST(TallScreens, BuiltInLayoutsTurnIntoRows) {
    const Size tall{1080, 1920};
    const Size wide{1920, 1080};
    const Rect visible{1440, 25, 1080, 1895};
    const auto zonesOn = [&](const char* id, Size screen) {
        const auto layout = LayoutCatalog::onScreen(*LayoutCatalog::find(id), screen);
        std::vector<Rect> frames;
        for (const auto& zone : layout.zones)
            frames.push_back(LayoutCatalog::frame(zone, visible));
        return frames;
    };
    EXPECT_EQ(zonesOn("halves", tall),
              (std::vector<Rect>{{1440, 25, 1080, 948}, {1440, 973, 1080, 947}}));
    EXPECT_EQ(zonesOn("split6040", tall),
              (std::vector<Rect>{{1440, 25, 1080, 1137}, {1440, 1162, 1080, 758}}));
    EXPECT_EQ(zonesOn("thirds", tall),
              (std::vector<Rect>{
                  {1440, 25, 1080, 632}, {1440, 657, 1080, 631}, {1440, 1288, 1080, 632}}));
    EXPECT_EQ(zonesOn("columns", tall),
              (std::vector<Rect>{
                  {1440, 25, 1080, 474}, {1440, 499, 1080, 947}, {1440, 1446, 1080, 474}}));
    for (const char* id : {"fill", "quarters"})
        EXPECT_EQ(zonesOn(id, tall), zonesOn(id, wide)) << id;
    EXPECT_EQ(zonesOn("halves", wide)[1], (Rect{1980, 25, 540, 1895}));
    // A square screen is not taller than wide.
    EXPECT_EQ(LayoutCatalog::onScreen(*LayoutCatalog::find("halves"), {1000, 1000}),
              *LayoutCatalog::find("halves"));
}

TEST(TallScreens, TurningIsDecidedByTheScreenAloneAndLeavesOtherLayoutsAlone) {
    const auto& halves = *LayoutCatalog::find("halves");
    const auto turned = LayoutCatalog::onScreen(halves, {1080, 1920});
    ASSERT_NE(turned, halves);
    // A layout already turned for one screen gives each screen its own form again.
    EXPECT_EQ(LayoutCatalog::onScreen(turned, {1080, 1920}), turned);
    EXPECT_EQ(LayoutCatalog::onScreen(turned, {1920, 1080}), halves);
    // The user's own layouts, even one that borrows a built-in id, are used as written;
    // so is a screen of no size the system might report.
    const SnapLayout own{"halves", "My halves", {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}};
    EXPECT_EQ(LayoutCatalog::onScreen(own, {1080, 1920}), own);
    const SnapLayout wide{"wide", "Wide Centre", {{0.2, 0, 0.6, 1}}};
    EXPECT_EQ(LayoutCatalog::onScreen(wide, {1080, 1920}), wide);
    EXPECT_EQ(LayoutCatalog::onScreen(halves, {std::nan(""), 1920}), halves);
}

TEST(Normalize, DegenerateFrameGivesZero) {
    const NormalizedRect zero{0, 0, 0, 0};
    EXPECT_EQ(ScreenGeometry::normalize({10, 10, 100, 100}, {0, 0, 0, 900}), zero);
    EXPECT_EQ(ScreenGeometry::normalize({10, 10, 100, 100}, {0, 0, 1440, 0}), zero);
}

TEST(Normalize, RoundTripsThroughDenormalize) {
    const Rect frame{-1439, 25, 1439, 875};
    const Rect window{-1200.5, 80, 640, 480.25};
    const auto n = ScreenGeometry::normalize(window, frame);
    EXPECT_DOUBLE_EQ(n.x, (window.x - frame.x) / frame.width);
    const auto back = ScreenGeometry::denormalize(n, frame);
    EXPECT_NEAR(back.x, window.x, 1e-9);
    EXPECT_NEAR(back.y, window.y, 1e-9);
    EXPECT_NEAR(back.width, window.width, 1e-9);
    EXPECT_NEAR(back.height, window.height, 1e-9);
}

TEST(Normalize, DenormalizeNeitherGuardsNorRounds) {
    EXPECT_EQ(ScreenGeometry::denormalize({0.5, -0.1, 1.5, 0.25}, {100, 0, 3, 10}),
              (Rect{101.5, -1, 4.5, 2.5}));
}

} // namespace
} // namespace gridmere

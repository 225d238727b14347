#include "core/Layout.hpp"

#include "core/ScreenGeometry.hpp"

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

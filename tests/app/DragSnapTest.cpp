/*
 * Checks DragSnapService::sizeBackFrame. It gives a snapped window its earlier size back, keeps
 * the top edge and places the window so the pointer sits at the same fraction along the title bar,
 * clamped to 0..1. For example, a pointer at x = 360 in the 720-wide frame is half-way, so the
 * 800-wide window starts at 360 - 400 = -40. A pointer at 900 clamps to the right end and gives
 * 900 - 800 = 100.
 */
#include "app/DragSnapService.hpp"
#include "support/CaseNames.hpp"

#include <gtest/gtest.h>

namespace gridmere {
namespace {

using testsupport::PrintTo;

// A window snapped into the left half (0, 25, 720 x 875) that had 800 x 600 before.
struct SizeBackCase {
    const char* what;
    Point pointer;
    Rect expected;
};

class SizeBack : public ::testing::TestWithParam<SizeBackCase> {};

TEST_P(SizeBack, KeepsThePointerAtTheSamePlaceAlongTheTitleBar) {
    const auto& c = GetParam();
    EXPECT_EQ(DragSnapService::sizeBackFrame({0, 25, 720, 875}, {800, 600}, c.pointer), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeBack,
    ::testing::Values(SizeBackCase{"half-way along", {360, 35}, {-40, 25, 800, 600}},
                      SizeBackCase{"a quarter of the way", {180, 40}, {-20, 25, 800, 600}},
                      SizeBackCase{"at its left end", {0, 30}, {0, 25, 800, 600}},
                      SizeBackCase{"at its right end", {720, 30}, {-80, 25, 800, 600}},
                      SizeBackCase{
                          "beyond it (a pointer that ran ahead)", {900, 30}, {100, 25, 800, 600}}));

// With zero width no fraction exists, so the pointer takes the middle: 50 - 400 / 2 = -150.
TEST(SizeBack, AWindowWithoutWidthGivesThePointerTheMiddle) {
    EXPECT_EQ(DragSnapService::sizeBackFrame({50, 40, 0, 300}, {400, 300}, {50, 50}),
              (Rect{-150, 40, 400, 300}));
}

} // namespace
} // namespace gridmere

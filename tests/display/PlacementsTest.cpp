/*
 * Table-driven checks of the two placement routines: mergePlacements folds fresh placements into
 * stored ones under a size limit, and assignPlacements gives each window at most one stored
 * placement. Each case carries a description that is printed with any failure, and the instances
 * are named case0, case1 and so on by their index. The helper builds placements that differ only
 * in what a case cares about: application, title, display and x.
 */
#include "display/Placements.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gridmere {
namespace {

// "Café" spelled with a precomposed é and with e + combining acute accent.
const std::string cafeComposed = "Caf\xC3\xA9";
const std::string cafeDecomposed = "Cafe\xCC\x81";

// Display defaults to "D1" and x to 0, and the rest of the frame is fixed at {x, 0, 0.5, 1}, so in
// cases where it matters, x alone shows which of two placements with one key survived.
SavedPlacement placement(const std::string& bundle, const std::string& title,
                         const std::string& display = "D1", double x = 0) {
    return {bundle, title, display, {x, 0, 0.5, 1}};
}

// Fields in brace order: description, stored list, fresh list, size limit, expected merged list.
struct MergeCase {
    const char* what;
    std::vector<SavedPlacement> stored, fresh;
    std::size_t limit;
    std::vector<SavedPlacement> expected;
};

class Merge : public ::testing::TestWithParam<MergeCase> {};

// Whole vectors are compared, so order counts: in the expected lists, stored survivors come first
// in their stored order, then the fresh placements in their given order.
TEST_P(Merge, KeepsTheNewestPerKeyAndTheUnseenInFront) {
    const auto& c = GetParam();
    EXPECT_EQ(mergePlacements(c.stored, c.fresh, c.limit), c.expected) << c.what;
}

// Last case traced: stored 1, 2, 3 plus fresh 4 make four entries, one over the limit of 2 twice,
// so the two oldest (1 and 2) go and 3, 4 remain. In the canonical-equivalence case, the kept
// entry carries the fresh spelling of the title.
INSTANTIATE_TEST_SUITE_P(
    Placements, Merge,
    ::testing::Values(
        MergeCase{"nothing stored", {}, {placement("a", "1")}, 300, {placement("a", "1")}},
        MergeCase{"a fresh placement replaces its key and goes to the end",
                  {placement("a", "1", "D1", 0.1), placement("a", "2")},
                  {placement("a", "1", "D1", 0.2)},
                  300,
                  {placement("a", "2"), placement("a", "1", "D1", 0.2)}},
        MergeCase{"two fresh ones with one key: the later wins",
                  {},
                  {placement("a", "1", "D1", 0.1), placement("a", "1", "D1", 0.3)},
                  300,
                  {placement("a", "1", "D1", 0.3)}},
        MergeCase{"canonically equivalent titles are one key",
                  {placement("a", cafeComposed, "D1", 0.1)},
                  {placement("a", cafeDecomposed, "D1", 0.2)},
                  300,
                  {placement("a", cafeDecomposed, "D1", 0.2)}},
        MergeCase{"another display is another key",
                  {placement("a", "1", "D1")},
                  {placement("a", "1", "D2")},
                  300,
                  {placement("a", "1", "D1"), placement("a", "1", "D2")}},
        MergeCase{"the oldest go beyond the limit",
                  {placement("a", "1"), placement("a", "2"), placement("a", "3")},
                  {placement("a", "4")},
                  2,
                  {placement("a", "3"), placement("a", "4")}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Fields in brace order: description, windows asking for a placement, stored placements, expected
// index per window.
struct AssignCase {
    const char* what;
    std::vector<PlacementSeeker> windows;
    std::vector<SavedPlacement> placements;
    std::vector<int> expected; // per window: the placement it takes, or -1
};

class Assign : public ::testing::TestWithParam<AssignCase> {};

// An assignment holds, for each window in order, an optional index into the placements. A missing
// index is compared as -1.
TEST_P(Assign, OwnTitleFirstThenWhatIsLeftOfTheApplication) {
    const auto& c = GetParam();
    const auto assignment = assignPlacements(c.windows, c.placements);
    // Stops the case on a size mismatch, because the loop below indexes assignment and expected by
    // the same window index.
    ASSERT_EQ(assignment.size(), c.windows.size()) << c.what;
    for (std::size_t w = 0; w < assignment.size(); ++w)
        EXPECT_EQ(assignment[w] ? static_cast<int>(*assignment[w]) : -1, c.expected[w])
            << c.what << ", window " << w;
}

// The "renamed" case traced: window B matches placement 0 by title; window C matches no title and
// takes what is left, placement 1. In the last case, A takes 0 by title, Q takes the leftover 1,
// and R finds nothing, so it gets -1.
INSTANTIATE_TEST_SUITE_P(
    Placements, Assign,
    ::testing::Values(
        AssignCase{"own title whatever the order",
                   {{"a", "A"}, {"a", "B"}},
                   {placement("a", "B"), placement("a", "A")},
                   {1, 0}},
        AssignCase{"a renamed window takes what is left after the titles",
                   {{"a", "C"}, {"a", "B"}},
                   {placement("a", "B"), placement("a", "Z")},
                   {1, 0}},
        AssignCase{"leftovers in window and stored order",
                   {{"n", "x"}, {"n", "y"}, {"n", "z"}},
                   {placement("n", "p"), placement("n", "q")},
                   {0, 1, -1}},
        AssignCase{"the oldest of equal placements first",
                   {{"a", "A"}, {"a", "A"}, {"a", "A"}},
                   {placement("a", "A", "D2"), placement("a", "A", "D1")},
                   {0, 1, -1}},
        AssignCase{"only the same application", {{"b", "A"}}, {placement("a", "A")}, {-1}},
        AssignCase{
            "canonically equivalent titles and bundles match",
            {{"x" + cafeDecomposed, "Other"}, {"x" + cafeDecomposed, cafeDecomposed}},
            {placement("x" + cafeComposed, cafeComposed), placement("x" + cafeComposed, "N")},
            {1, 0}},
        AssignCase{"no placements", {{"a", "A"}}, {}, {-1}},
        AssignCase{"a placement taken by title is not handed out again",
                   {{"a", "Q"}, {"a", "A"}, {"a", "R"}},
                   {placement("a", "A"), placement("a", "B")},
                   {1, 0, -1}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace gridmere

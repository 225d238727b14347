#include "core/PacedWork.hpp"

#include "sim/CallCounter.hpp"
#include "sim/SimRunLoop.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace gridmere {
namespace {

// Steps that each block the main thread as a call to another application would.
class Paced : public ::testing::Test {
protected:
    // A step that takes `seconds` and counts itself; `count` steps in all.
    std::function<bool()> steps(int count, double seconds, int& taken) {
        return [this, count, seconds, &taken] {
            loop.blockFor(seconds);
            return ++taken < count;
        };
    }

    sim::CallCounter counter;
    sim::SimRunLoop loop{counter};
};

TEST_F(Paced, StepsThatCostNothingAreDoneBeforeRunReturns) {
    int taken = 0;
    auto work = PacedWork::run(loop, steps(50, 0, taken));
    EXPECT_EQ(taken, 50);
}

TEST_F(Paced, APieceStopsOnceItHasUsedItsBudgetAndTheRestFollowsOnLaterTurns) {
    int taken = 0;
    loop.takeLongestStall();
    auto work = PacedWork::run(loop, steps(20, 0.02, taken), 0.045);
    // 0.02, 0.04, 0.06: the third step crosses the budget and ends the piece.
    EXPECT_EQ(taken, 3);
    EXPECT_DOUBLE_EQ(loop.takeLongestStall(), 0.06);
    loop.runUntilIdle();
    EXPECT_EQ(taken, 20);
    EXPECT_LE(loop.takeLongestStall(), 0.045 + 0.02 + 1e-9);
}

TEST_F(Paced, DroppingTheHandleStopsTheWorkBetweenSteps) {
    int taken = 0;
    auto work = PacedWork::run(loop, steps(20, 0.02, taken), 0.045);
    const int before = taken;
    work = Registration();
    loop.runUntilIdle();
    EXPECT_EQ(taken, before);
}

// The next phase of a task, started from one of its steps, shares the budget of the piece
// under way: it begins at once while some is left, and on a later turn once none is.
TEST_F(Paced, WorkStartedFromAPieceSharesItsBudget) {
    struct Case {
        double outerStep;
        int innerAtOnce;
    };
    // 0.01 used: three inner steps bring the piece to 0.04, the fourth crosses the budget.
    for (const Case c : {Case{0.01, 4}, Case{0.05, 0}}) {
        int inner = 0;
        Registration innerWork;
        int outer = 0;
        loop.takeLongestStall();
        auto work = PacedWork::run(
            loop,
            [&] {
                loop.blockFor(c.outerStep);
                ++outer;
                innerWork = PacedWork::run(loop, steps(10, 0.01, inner), 0.045);
                return false;
            },
            0.045);
        EXPECT_EQ(outer, 1);
        EXPECT_EQ(inner, c.innerAtOnce) << "outer step " << c.outerStep;
        EXPECT_LE(loop.takeLongestStall(), 0.045 + std::max(c.outerStep, 0.01) + 1e-9);
        loop.runUntilIdle();
        EXPECT_EQ(inner, 10);
    }
}

} // namespace
} // namespace gridmere

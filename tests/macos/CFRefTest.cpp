// The one owner of CoreFoundation references keeps the +1 rule: what it adopts or retains it
// releases exactly once, copies retain, moves do not, and a Copy out-parameter lands in it.

#include "macos/CFRef.hpp"

#include "CountingTest.hpp"

#include <utility>

namespace gridmere::fakecf {
namespace {

using macos::CFRef;

// Through CountingTest every test here also fails if a reference is left live, released past zero,
// used after its last release, or if NULL is released.
class CFRefTest : public CountingTest {};

TEST_F(CFRefTest, AdoptedReferenceIsReleasedOnceWhenTheOwnerEnds) {
    const CFStringRef created = makeString("created");
    {
        // makeString hands out a +1 and adopt takes it over without retaining, so the count stays
        // 1 and falls to 0 only when the owner ends.
        auto owner = CFRef<CFStringRef>::adopt(created);
        EXPECT_EQ(retainCount(created), 1);
    }
    EXPECT_EQ(retainCount(created), 0);
}

TEST_F(CFRefTest, LentReferenceIsRetainedAndTheLenderKeepsItsOwn) {
    const CFStringRef lent = makeString("lent");
    {
        // retain adds one to the lender's +1, giving 2; the test still holds its own reference and
        // must release it, or TearDown reports a leak.
        auto owner = CFRef<CFStringRef>::retain(lent);
        EXPECT_EQ(retainCount(lent), 2);
    }
    EXPECT_EQ(retainCount(lent), 1);
    CFRelease(lent);
}

TEST_F(CFRefTest, CopiesRetainMovesTransferAndAssignmentReleasesTheOldValue) {
    const CFStringRef first = makeString("first");
    const CFStringRef second = makeString("second");
    auto a = CFRef<CFStringRef>::adopt(first);
    {
        // Copying retains, 1 to 2; the move then leaves the count at 2 and b empty, and when c
        // ends the count is back to 1.
        CFRef<CFStringRef> b = a;
        EXPECT_EQ(retainCount(first), 2);
        CFRef<CFStringRef> c = std::move(b);
        EXPECT_EQ(retainCount(first), 2);
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(retainCount(first), 1);
    // The new owner takes over second, and the reference to first that a held is released, so
    // first reaches 0.
    a = CFRef<CFStringRef>::adopt(second);
    EXPECT_EQ(retainCount(first), 0);
    // The count check fails if assignment releases the held value before taking it again.
    a = a; // self-assignment keeps the value
    EXPECT_EQ(retainCount(second), 1);
    EXPECT_EQ(a.get(), second);
}

TEST_F(CFRefTest, ResetAndReleaseEmptyTheOwnerExactlyOnce) {
    const CFStringRef dropped = makeString("dropped");
    const CFStringRef handed = makeString("handed");
    auto owner = CFRef<CFStringRef>::adopt(dropped);
    owner.reset();
    // The second reset must do nothing, or TearDown sees an over-release.
    owner.reset();
    EXPECT_EQ(retainCount(dropped), 0);

    auto giver = CFRef<CFStringRef>::adopt(handed);
    // release hands the reference out without releasing it, so its count stays 1 and the taker
    // must release it.
    const CFStringRef taken = giver.release();
    EXPECT_FALSE(giver);
    EXPECT_EQ(retainCount(taken), 1); // the taker's now
    CFRelease(taken);
}

TEST_F(CFRefTest, OutParameterReleasesWhatWasHeldAndAdoptsWhatTheCopyFills) {
    const CFStringRef before = makeString("before");
    auto owner = CFRef<CFStringRef>::adopt(before);
    // out() releases the held value before handing out the slot; the +1 written into it is
    // released when owner ends, which TearDown checks.
    CFStringRef* slot = owner.out();
    EXPECT_EQ(retainCount(before), 0);
    *slot = makeString("copied");
    EXPECT_EQ(retainCount(owner.get()), 1);
}

TEST_F(CFRefTest, NullIsNeverRetainedOrReleased) {
    // The fake counts any CFRelease(NULL) as a fault, so TearDown fails if any of these calls
    // passes null to it.
    auto lent = CFRef<CFStringRef>::retain(nullptr);
    auto adopted = CFRef<CFStringRef>::adopt(nullptr);
    CFRef<CFStringRef> copy = lent;
    adopted.reset();
    EXPECT_FALSE(copy);
}

// The fake itself sees the faults the tests rely on it to see.
TEST(CountingFake, SeesALeakAnOverReleaseAndANullRelease) {
    // This test has no fixture, so it resets itself, and resets again at the end so its deliberate
    // faults do not reach later tests.
    reset();
    const CFStringRef leaked = makeString("leaked");
    EXPECT_EQ(liveObjects(), 1);
    CFRelease(leaked);
    // The first release takes the count to 0; this one is counted as an over-release and leaves
    // the count at 0.
    CFRelease(leaked);
    CFRelease(nullptr);
    EXPECT_EQ(liveObjects(), 0);
    EXPECT_EQ(faults().overReleases, 1);
    EXPECT_EQ(faults().nullReleases, 1);
    reset();
}

} // namespace
} // namespace gridmere::fakecf

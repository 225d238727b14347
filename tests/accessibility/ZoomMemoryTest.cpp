/*
 * Tests ZoomMemory, a bounded store of saved frames keyed by window and kept in insertion order.
 * Windows are matched by equality, not identity, so a fresh reference to the same window finds the
 * same entry. The fixture gives the memory a predicate backed by its own `closed` set. A test can
 * therefore mark windows closed after filling the memory and see which entry gets evicted. Entry
 * order is read back through `windows()`.
 */
#include "accessibility/ZoomMemory.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace gridmere {
namespace {

using ::testing::ElementsAre;

// A window reference as the system hands them out: two references to one window are
// distinct objects that compare equal.
class FakeWindow final : public AXElementHandle {
public:
    explicit FakeWindow(int id) : id_(id) {}
    // The dynamic_cast makes any handle of another type compare unequal instead of being misread
    // as a FakeWindow.
    bool equals(const AXElementHandle& other) const override {
        const auto* o = dynamic_cast<const FakeWindow*>(&other);
        return o && o->id_ == id_;
    }
    // Hashes only the id, so two handles that are equal also hash the same.
    std::size_t hash() const override { return std::hash<int>{}(id_); }
    int id() const { return id_; }

private:
    int id_;
};

AXElement window(int id) {
    return std::make_shared<FakeWindow>(id);
}

class ZoomMemoryTest : public ::testing::Test {
protected:
    std::set<int> closed;
    // The predicate casts every element it is given to FakeWindow, so only handles made by
    // `window()` may reach this memory.
    ZoomMemory memory{[this](const AXElement& w) {
        return closed.contains(static_cast<const FakeWindow&>(*w).id());
    }};

    // Only the first frame varies with x, so each x gives a different value for the equality
    // checks.
    static ZoomMemory::Saved saved(double x) { return {{x, 100, 800, 600}, {0, 25, 1440, 875}}; }
    std::vector<int> order() const {
        std::vector<int> ids;
        for (const auto& w : memory.windows())
            ids.push_back(static_cast<const FakeWindow&>(*w).id());
        return ids;
    }
    // Remembers windows 0 through capacity−1 in that order, so id equals age rank and window 0 is
    // the oldest.
    void fill() {
        for (int i = 0; i < static_cast<int>(ZoomMemory::capacity); ++i)
            memory.remember(window(i), saved(i));
    }
};

TEST_F(ZoomMemoryTest, AnyReferenceToTheWindowFindsWhatWasRemembered) {
    memory.remember(window(1), saved(10));
    memory.remember(window(2), saved(20));

    ASSERT_NE(memory.find(window(1)), nullptr);
    EXPECT_EQ(*memory.find(window(1)), saved(10));
    EXPECT_EQ(memory.find(window(3)), nullptr);

    // Updating the frame of a remembered window changes only that entry.
    memory.setZoomedFrame(window(2), {5, 30, 1000, 800});
    EXPECT_EQ(memory.find(window(2))->zoomedFrame, Rect(5, 30, 1000, 800));
    memory.setZoomedFrame(window(3), {5, 30, 1000, 800});
    EXPECT_EQ(memory.find(window(3)), nullptr) << "an unknown window is not added";

    memory.forget(window(1));
    memory.forget(window(7)); // unknown: nothing happens
    EXPECT_EQ(memory.find(window(1)), nullptr);
    EXPECT_THAT(order(), ElementsAre(2));
    EXPECT_EQ(memory.size(), 1u);
}

TEST_F(ZoomMemoryTest, ARememberedWindowUpdatedKeepsItsPlace) {
    memory.remember(window(1), saved(10));
    memory.remember(window(2), saved(20));
    // Window 1 stays first after this update even though it was written last.
    memory.remember(window(1), saved(30));
    EXPECT_THAT(order(), ElementsAre(1, 2));
    EXPECT_EQ(*memory.find(window(1)), saved(30));
}

struct EvictCase {
    const char* what;
    std::vector<int> closed; // remembered windows closed since
    int evicted;             // the one that makes room
};

class ZoomMemoryEviction : public ZoomMemoryTest,
                           public ::testing::WithParamInterface<EvictCase> {};

TEST_P(ZoomMemoryEviction, OldestClosedElseOldest) {
    const auto& c = GetParam();
    fill();
    closed.insert(c.closed.begin(), c.closed.end());
    // For example, with 10 and 40 closed, window 10 is dropped and the order becomes 0–9, 11–63,
    // then 1000.
    memory.remember(window(1000), saved(1));

    std::vector<int> expected;
    for (int i = 0; i < static_cast<int>(ZoomMemory::capacity); ++i)
        if (i != c.evicted)
            expected.push_back(i);
    expected.push_back(1000);
    EXPECT_EQ(order(), expected) << c.what;
    EXPECT_EQ(memory.size(), ZoomMemory::capacity) << c.what;
    EXPECT_EQ(memory.find(window(c.evicted)), nullptr) << c.what;
}

INSTANTIATE_TEST_SUITE_P(ZoomMemory, ZoomMemoryEviction,
                         ::testing::Values(EvictCase{"all still open: the oldest", {}, 0},
                                           EvictCase{"two closed: the older of them", {40, 10}, 10},
                                           EvictCase{"the newest closed", {63}, 63}));

TEST_F(ZoomMemoryTest, AKnownWindowInAFullMemoryEvictsNothing) {
    fill();
    const auto before = order();
    // Window 5 is already present, so even a full memory only overwrites its entry and evicts
    // nothing.
    memory.remember(window(5), saved(99));
    EXPECT_EQ(order(), before);
    EXPECT_EQ(*memory.find(window(5)), saved(99));
}

} // namespace
} // namespace gridmere

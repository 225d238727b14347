/*
 * Checks Registration, a handle that runs its undo action at most once when it is dropped, reset
 * or assigned over, but never after release or after being moved from. It also checks weakly,
 * which wraps a member function or a lambda so that calls reach the owner only while a weak_ptr to
 * it can be locked. Undos and Owner count calls so each test sees how often the wrapped code ran.
 */
#include "platform/Registration.hpp"

#include "platform/Weakly.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace gridmere {
namespace {

// A registration that counts how often it was undone.
struct Undos {
    int count = 0;
    // The lambda captures this, so the Undos must outlive every handle made from it.
    Registration make() {
        return Registration([this] { ++count; });
    }
};

TEST(RegistrationTest, DroppingUndoesOnce) {
    Undos undos;
    {
        Registration r = undos.make();
        EXPECT_TRUE(r);
        EXPECT_EQ(undos.count, 0);
    }
    EXPECT_EQ(undos.count, 1);
}

TEST(RegistrationTest, ResetUndoesNowAndOnlyOnce) {
    Undos undos;
    Registration r = undos.make();
    r.reset();
    EXPECT_FALSE(r);
    r.reset();
    EXPECT_EQ(undos.count, 1);
}

TEST(RegistrationTest, MovingHandsOverWithoutUndoing) {
    Undos undos;
    Registration first = undos.make();
    Registration second = std::move(first);
    EXPECT_FALSE(first); // NOLINT(bugprone-use-after-move): a moved-from handle is empty
    EXPECT_TRUE(second);
    EXPECT_EQ(undos.count, 0);
    first.reset(); // the emptied handle undoes nothing
    EXPECT_EQ(undos.count, 0);
    second.reset();
    EXPECT_EQ(undos.count, 1);
}

TEST(RegistrationTest, AssigningOverAHandleUndoesWhatItHeld) {
    Undos old;
    Undos replacement;
    Registration r = old.make();
    // Assigning runs the old handle's undo and keeps the new one pending.
    r = replacement.make();
    EXPECT_EQ(old.count, 1);
    EXPECT_EQ(replacement.count, 0);
    auto& self = r;
    r = std::move(self); // assigning a handle to itself keeps it
    EXPECT_TRUE(r);
    EXPECT_EQ(replacement.count, 0);
}

TEST(RegistrationTest, ReleaseLetsGoWithoutUndoing) {
    Undos undos;
    {
        Registration r = undos.make();
        r.release();
        EXPECT_FALSE(r);
    }
    EXPECT_EQ(undos.count, 0);
}

TEST(RegistrationTest, AnUndoThatDropsItsOwnHandleRunsOnce) {
    // E.g. a service whose undo ends up resetting the same member again.
    int count = 0;
    Registration r;
    // The undo resets r while r's own reset is running; a count of 1 shows the nested reset finds
    // nothing left to undo.
    r = Registration([&] {
        ++count;
        r.reset();
    });
    r.reset();
    EXPECT_EQ(count, 1);
}

struct Owner {
    int calls = 0;
    int last = 0;
    void ping() { ++calls; }
    void take(int value) {
        ++calls;
        last = value;
    }
};

TEST(WeaklyTest, CallsTheOwnerWhileItExists) {
    auto owner = std::make_shared<Owner>();
    std::function<void()> member = weakly(std::weak_ptr(owner), &Owner::ping);
    std::function<void(int)> withArgument = weakly(std::weak_ptr(owner), &Owner::take);
    // The lambda receives the owner by reference first, then the call's own arguments; 5 is stored
    // doubled, giving 10 below.
    std::function<void(int)> lambda =
        weakly(std::weak_ptr(owner), [](Owner& self, int value) { self.last = value * 2; });
    member();
    withArgument(7);
    EXPECT_EQ(owner->calls, 2);
    EXPECT_EQ(owner->last, 7);
    lambda(5);
    EXPECT_EQ(owner->last, 10);
}

TEST(WeaklyTest, DoesNothingOnceTheOwnerIsGoneAndDoesNotKeepItAlive) {
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> watch = owner;
    bool ran = false;
    std::function<void()> callback = weakly(std::weak_ptr(owner), [&](Owner&) { ran = true; });
    // This drops the only strong reference, so the owner is destroyed and the later call skips the
    // lambda.
    owner.reset();
    EXPECT_TRUE(watch.expired()); // the callback held it weakly
    callback();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace gridmere

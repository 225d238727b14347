#pragma once

#include "FakeCoreFoundation.hpp"

#include <gtest/gtest.h>

namespace gridmere::fakecf {

// A test against the counting fake: it starts with no objects, and it fails when anything
// made during the test is left with a reference (a leak, such as a dropped Copy result) or
// was released once too often.
class CountingTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        EXPECT_EQ(liveObjects(), 0) << "references leaked";
        EXPECT_EQ(faults().overReleases, 0) << "released past zero";
        EXPECT_EQ(faults().useAfterRelease, 0) << "used after the last release";
        EXPECT_EQ(faults().nullReleases, 0) << "CFRelease(NULL)";
    }
};

} // namespace gridmere::fakecf

/*
 * Checks that PlistDictionary behaves as a map ordered by key text, and that PlistValue compares
 * dictionaries by their content and looks keys up inside them.
 */
#include "platform/PropertyList.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace gridmere {
namespace {

// Collects the keys in iteration order, so the test sees the order the dictionary keeps.
std::vector<std::string> keysOf(const PlistDictionary& d) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : d)
        keys.push_back(key);
    return keys;
}

// The dictionary behaves as a map from text: sorted unique keys, the first of repeated
// keys kept, lookups by any text, and equality by content whatever the order of insertion.
TEST(PropertyListTest, DictionaryKeepsUniqueSortedKeysLikeAMap) {
    PlistDictionary d{{"kCGWindowOwnerPID", 7}, {"X", 1.5}, {"kCGWindowLayer", 0}, {"X", 9.0}};
    // Ordering is by character code, so uppercase X and the later Width come before the lowercase
    // kCG keys.
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"X", "kCGWindowLayer", "kCGWindowOwnerPID"}));
    EXPECT_EQ(d.at("X").asNumber(), 1.5);

    const std::string_view key = "kCGWindowOwnerPID";
    ASSERT_NE(d.find(key), d.end());
    EXPECT_EQ(d.find(key)->second.asInt32(), 7);
    // A prefix of a key does not match.
    EXPECT_EQ(d.find("kCGWindow"), d.end());
    EXPECT_EQ(d.count("kCGWindowLayer"), 1u);
    EXPECT_THROW((void)d.at("Y"), std::out_of_range);

    d["Width"] = PlistValue(800.0);
    d["X"] = PlistValue(2.0);
    EXPECT_EQ(keysOf(d),
              (std::vector<std::string>{"Width", "X", "kCGWindowLayer", "kCGWindowOwnerPID"}));
    EXPECT_EQ(d.at("X").asNumber(), 2.0);
    d.erase(d.find("kCGWindowLayer"));
    EXPECT_FALSE(d.contains("kCGWindowLayer"));
    EXPECT_EQ(d.size(), 3u);

    PlistDictionary other;
    other["kCGWindowOwnerPID"] = PlistValue(7);
    other["X"] = PlistValue(2.0);
    other["Width"] = PlistValue(800.0);
    // Equal although other was filled in a different order.
    EXPECT_EQ(PlistValue(d), PlistValue(other));
    other["X"] = PlistValue(3.0);
    EXPECT_NE(PlistValue(d), PlistValue(other));
    EXPECT_EQ(PlistValue(d).find("Width")->asNumber(), 800.0);
    // A value that is not a dictionary gives nullptr from find instead of throwing.
    EXPECT_EQ(PlistValue(1).find("Width"), nullptr);
}

} // namespace
} // namespace gridmere

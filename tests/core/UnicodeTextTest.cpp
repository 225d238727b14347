#include "core/UnicodeText.hpp"

#include <gtest/gtest.h>
#include <string>

namespace gridmere {
namespace {

// "é" precomposed (U+00E9) and as "e" + combining acute (U+0301).
const std::string cafePrecomposed = "Caf\xC3\xA9";
const std::string cafeCombining = "Cafe\xCC\x81";

struct EquivalenceCase {
    const char* what;
    std::string a;
    std::string b;
    bool equal;
};

class CanonicalEquivalence : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(CanonicalEquivalence, ComparesByMeaningNotBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal) << c.what;
    EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal) << c.what << " (swapped)";
}

INSTANTIATE_TEST_SUITE_P(
    Text, CanonicalEquivalence,
    ::testing::Values(
        EquivalenceCase{"identical ASCII", "Notes", "Notes", true},
        EquivalenceCase{"different ASCII", "Notes", "notes", false},
        EquivalenceCase{"precomposed vs combining accent", cafePrecomposed, cafeCombining, true},
        EquivalenceCase{"accented vs plain", cafePrecomposed, "Cafe", false},
        // Hangul syllable GA (U+AC00) and its jamo (U+1100 U+1161).
        EquivalenceCase{"Hangul syllable vs jamo", "\xEA\xB0\x80", "\xE1\x84\x80\xE1\x85\xA1",
                        true},
        // Combining marks of different classes may come in either order; marks of the same
        // class may not be swapped. U+0323 dot below (220), U+0307 dot above (230).
        EquivalenceCase{"reordered marks of different classes", "q\xCC\xA3\xCC\x87",
                        "q\xCC\x87\xCC\xA3", true},
        // U+0301 acute and U+0300 grave share class 230.
        EquivalenceCase{"reordered marks of one class", "a\xCC\x81\xCC\x80", "a\xCC\x80\xCC\x81",
                        false},
        // Compatibility equivalents are not canonical ones: the "fi" ligature (U+FB01).
        EquivalenceCase{"ligature vs letters", "\xEF\xAC\x81", "fi", false},
        EquivalenceCase{"empty vs empty", "", "", true},
        EquivalenceCase{"text with an embedded NUL", std::string("a\0b", 3), "a", false},
        EquivalenceCase{"invalid UTF-8 equals itself", "\xFF\xFE", "\xFF\xFE", true},
        EquivalenceCase{"invalid UTF-8 vs its neighbour", "\xFF\xFE", "\xFF\xFD", false}));

TEST(CanonicalForm, EquivalentSpellingsShareOneKey) {
    EXPECT_EQ(canonicalForm(cafePrecomposed), canonicalForm(cafeCombining));
    EXPECT_EQ(canonicalForm(cafeCombining), cafeCombining) << "already decomposed";
    EXPECT_EQ(canonicalForm("Safari"), "Safari");
    EXPECT_EQ(canonicalForm("\xFF"), "\xFF") << "invalid text is kept as it is";
}

} // namespace
} // namespace gridmere

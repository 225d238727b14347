/*
 * Checks the Unicode helpers: canonicallyEqual compares strings under canonical equivalence,
 * canonicalForm maps equivalent spellings to one key string, and validUTF8 replaces each
 * ill-formed byte while leaving well-formed text alone. The parameterized cases cover composition,
 * combining-mark order, compatibility characters, embedded NULs and invalid UTF-8, which is
 * compared and kept byte for byte.
 */
#include "core/UnicodeText.hpp"

#include <gtest/gtest.h>
#include <string>

namespace gridmere {
namespace {

// "é" precomposed (U+00E9) and as "e" + combining acute (U+0301).
const std::string cafePrecomposed = "Caf\xC3\xA9";
// One byte longer than the precomposed spelling, yet it must compare equal to it.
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
    // Each pair is checked both ways round, so the comparison must be symmetric.
    EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal) << c.what;
    EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal) << c.what << " (swapped)";
}

// Invalid UTF-8 has no canonical meaning, so the last two cases expect it to compare by its bytes;
// the embedded-NUL case builds its string with an explicit length, so the NUL and the "b" after it
// count and the text differs from "a".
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
    // The combining spelling is returned unchanged, so the shared key is the decomposed spelling,
    // not the precomposed one.
    EXPECT_EQ(canonicalForm(cafeCombining), cafeCombining) << "already decomposed";
    EXPECT_EQ(canonicalForm("Safari"), "Safari");
    // A stray byte passes through canonicalForm untouched, whereas validUTF8 would replace it.
    EXPECT_EQ(canonicalForm("\xFF"), "\xFF") << "invalid text is kept as it is";
}

struct CleaningCase {
    const char* what;
    std::string text;
    std::string clean;
};

class ValidUTF8 : public ::testing::TestWithParam<CleaningCase> {};

TEST_P(ValidUTF8, ReplacesEachStrayByteAndKeepsEverythingWellFormed) {
    const auto& c = GetParam();
    EXPECT_EQ(validUTF8(c.text), c.clean) << c.what;
    // Cleaning must be idempotent, which also checks that each expected output is itself
    // well-formed.
    EXPECT_EQ(validUTF8(c.clean), c.clean) << c.what << ": cleaning twice changes nothing";
}

// Spliced into neighbouring literals by string-literal concatenation and undefined after the
// cases; each bad byte of a cut-short, overlong, surrogate or out-of-range sequence gets its own
// copy, so two cut-short bytes give two and a four-byte sequence gives four; the NUL case passes
// length 5 (a, NUL, three bytes) so the literal is not cut at the NUL.
#define FFFD "\xEF\xBF\xBD"
INSTANTIATE_TEST_SUITE_P(
    Text, ValidUTF8,
    ::testing::Values(
        CleaningCase{"ASCII", "bad title", "bad title"},
        CleaningCase{"well-formed text of every length",
                     "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                     "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        CleaningCase{"a byte that never starts a sequence", "bad \xFF title", "bad " FFFD " title"},
        CleaningCase{"a stray continuation byte",
                     "a\x80"
                     "b",
                     "a" FFFD "b"},
        CleaningCase{"a sequence cut short, then ASCII",
                     "\xE2\x82"
                     "A",
                     FFFD FFFD "A"},
        CleaningCase{"a sequence cut short by the end", "x\xF0\x9F\x98", "x" FFFD FFFD FFFD},
        CleaningCase{"an overlong slash", "\xC0\xAF", FFFD FFFD},
        CleaningCase{"a surrogate", "\xED\xA0\x80", FFFD FFFD FFFD},
        CleaningCase{"above U+10FFFF", "\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},
        CleaningCase{"an embedded NUL is text", std::string("a\0\xFF", 3),
                     std::string("a\0" FFFD, 5)},
        CleaningCase{"empty", "", ""}));
#undef FFFD

} // namespace
} // namespace gridmere

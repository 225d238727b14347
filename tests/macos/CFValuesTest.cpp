// CoreFoundation values and the ports' property-list values convert both ways, keep CFBoolean
// and CFNumber apart, refuse what a property list cannot hold, and leak nothing on the way.

#include "macos/CFValues.hpp"

#include "CountingTest.hpp"

namespace gridmere::fakecf {
namespace {

using macos::CFRef;

class CFValuesTest : public CountingTest {};

CFRef<CFTypeRef> own(CFTypeRef created) {
    return CFRef<CFTypeRef>::adopt(created);
}

TEST_F(CFValuesTest, ScalarsKeepTheirKind) {
    const auto integer = own(makeInteger(1));
    const auto real = own(makeReal(1.5));
    const auto text = own(makeString("Ünïcode"));
    EXPECT_EQ(macos::plistFromCF(kCFBooleanTrue), PlistValue(true));
    EXPECT_EQ(macos::plistFromCF(kCFBooleanFalse), PlistValue(false));
    // A CFNumber of one is the integer 1, not true; a real stays a real.
    EXPECT_EQ(macos::plistFromCF(integer.get()), PlistValue(std::int64_t{1}));
    EXPECT_TRUE(macos::plistFromCF(real.get())->isReal());
    EXPECT_EQ(macos::plistFromCF(real.get()), PlistValue(1.5));
    EXPECT_EQ(macos::plistFromCF(text.get()), PlistValue("Ünïcode"));
}

TEST_F(CFValuesTest, ValuesAPropertyListCannotHoldAreLeftOut) {
    const auto other = own(makeOther());
    const auto key = own(makeString("k"));
    const auto number = own(makeInteger(7));
    const auto array = own(makeArray({other.get(), number.get()}));
    // A number as a key, and an entry whose value is of no property-list type.
    const auto dictionary =
        own(makeDictionary({{number.get(), key.get()}, {key.get(), other.get()}}));

    EXPECT_EQ(macos::plistFromCF(nullptr), std::nullopt);
    EXPECT_EQ(macos::plistFromCF(other.get()), std::nullopt);
    EXPECT_EQ(macos::plistFromCF(array.get()), PlistValue(PlistValue::Array{std::int64_t{7}}));
    EXPECT_EQ(macos::plistFromCF(dictionary.get()), PlistValue(PlistValue::Dictionary{}));
    EXPECT_EQ(macos::stringFromCF(number.get()), std::nullopt);
}

TEST_F(CFValuesTest, NestingDeeperThanTheLimitIsCutOff) {
    auto value = own(makeInteger(0));
    for (int i = 0; i < 5; ++i)
        value = own(makeArray({value.get()}));
    EXPECT_TRUE(macos::plistFromCF(value.get(), 5).has_value());
    EXPECT_EQ(macos::plistFromCF(value.get(), 4)
                  ->asArray()
                  ->front()
                  .asArray()
                  ->front()
                  .asArray()
                  ->front()
                  .asArray()
                  ->front()
                  .asArray()
                  ->size(),
              0u);
}

TEST_F(CFValuesTest, PropertyListsRoundTripThroughCoreFoundation) {
    const PlistValue value(PlistValue::Dictionary{
        {"flag", false},
        {"count", std::int64_t{-3}},
        {"ratio", 0.25},
        {"name", "Safari"},
        {"list", PlistValue::Array{true, 1, "two", PlistValue::Dictionary{{"X", 1.0}}}},
    });
    const auto ref = macos::cfFromPlist(value);
    ASSERT_TRUE(ref);
    EXPECT_EQ(retainCount(ref.get()), 1);
    EXPECT_EQ(macos::plistFromCF(ref.get()), value);
}

TEST_F(CFValuesTest, BooleansGoOutAsTheSharedCFBooleansAndNumbersAsNumbers) {
    const auto yes = macos::cfFromPlist(PlistValue(true));
    const auto one = macos::cfFromPlist(PlistValue(1));
    EXPECT_EQ(yes.get(), static_cast<CFTypeRef>(kCFBooleanTrue));
    EXPECT_EQ(CFGetTypeID(one.get()), CFNumberGetTypeID());
}

} // namespace
} // namespace gridmere::fakecf

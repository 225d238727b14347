// The accessibility calls that hand out +1 references and the values they carry: each Copy
// result is owned at once (nothing leaks on success, failure or a value of the wrong type),
// values are read by their type, and every AXError is "no value" to the product.

#include "macos/AXValues.hpp"

#include "CountingTest.hpp"
#include "macos/Copies.hpp"
#include "support/CaseNames.hpp"

#include <unordered_set>

namespace gridmere::fakecf {
namespace {

using macos::CFRef;
using testsupport::PrintTo;

class AXValuesTest : public CountingTest {};

// Takes over the +1 reference from a fake make call without retaining again, so it is released
// when the handle goes and the retain counts checked later stay balanced.
CFRef<CFTypeRef> own(CFTypeRef created) {
    return CFRef<CFTypeRef>::adopt(created);
}

struct ErrorCase {
    const char* what;
    std::int32_t code;
    gridmere::AXError error;
};

class AXErrorCodes : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AXErrorCodes, MapToThePortsCodes) {
    EXPECT_EQ(macos::axErrorFromCode(GetParam().code), GetParam().error);
}

// Each AX code with a counterpart in the port maps to it. Not implemented, the observer error and
// an unknown code such as 12345 all become failure.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, AXErrorCodes,
    ::testing::Values(
        ErrorCase{"success", kAXErrorSuccess, gridmere::AXError::success},
        ErrorCase{"failure", kAXErrorFailure, gridmere::AXError::failure},
        ErrorCase{"illegal argument", kAXErrorIllegalArgument, gridmere::AXError::illegalArgument},
        ErrorCase{"invalid element", kAXErrorInvalidUIElement, gridmere::AXError::invalidUIElement},
        ErrorCase{"cannot complete", kAXErrorCannotComplete, gridmere::AXError::cannotComplete},
        ErrorCase{"attribute", kAXErrorAttributeUnsupported,
                  gridmere::AXError::attributeUnsupported},
        ErrorCase{"action", kAXErrorActionUnsupported, gridmere::AXError::actionUnsupported},
        ErrorCase{"api disabled", kAXErrorAPIDisabled, gridmere::AXError::apiDisabled},
        ErrorCase{"no value", kAXErrorNoValue, gridmere::AXError::noValue},
        ErrorCase{"not implemented", kAXErrorNotImplemented, gridmere::AXError::failure},
        ErrorCase{"observer", kAXErrorInvalidUIElementObserver, gridmere::AXError::failure},
        ErrorCase{"unknown", 12345, gridmere::AXError::failure}));

TEST_F(AXValuesTest, ValuesAreReadByTheirType) {
    const auto point = own(makePointValue(10, 20));
    const auto rect = own(makeRectValue());
    const auto text = own(makeString("Untitled"));
    const auto number = own(makeInteger(0));
    const auto window = own(makeElement(42, 1));
    const auto windows = own(makeArray({window.get(), window.get()}));
    const auto mixed = own(makeArray({window.get(), text.get()}));
    const auto other = own(makeOther());

    EXPECT_EQ(macos::axValueFromCF(point.get()), AXAttributeValue(AXValueBox::point({10, 20})));
    // A rect value reads as nothing, unlike the point above it.
    EXPECT_EQ(macos::axValueFromCF(rect.get()), std::nullopt);
    EXPECT_EQ(macos::axValueFromCF(text.get()), AXAttributeValue(std::string("Untitled")));
    // A CFNumber zero is a number, a CFBoolean a boolean: readers decide what to accept.
    EXPECT_EQ(macos::axValueFromCF(number.get()), AXAttributeValue(AXNumber{0}));
    EXPECT_EQ(macos::axValueFromCF(kCFBooleanFalse), AXAttributeValue(AXBoolean{false}));
    EXPECT_EQ(macos::axValueFromCF(other.get()), std::nullopt);
    // One non-element in an array makes the whole value nothing instead of a shorter list.
    EXPECT_EQ(macos::axValueFromCF(mixed.get()), std::nullopt);
    const auto list = macos::axValueFromCF(windows.get());
    ASSERT_TRUE(list);
    // Both entries are kept even though they are the same element, so duplicates are not
    // collapsed.
    EXPECT_EQ(std::get<std::vector<AXElement>>(*list).size(), 2u);
}

TEST_F(AXValuesTest, ElementsAreTheSameByCFEqualNotByPointer) {
    auto a = macos::adoptElement(makeElement(42, 7));
    auto b = macos::adoptElement(makeElement(42, 7));
    auto c = macos::adoptElement(makeElement(42, 8));
    // Two elements made separately with the same numbers are different references, yet they are
    // equal and hash alike; changing the second number makes them unequal.
    EXPECT_NE(macos::axRef(a), macos::axRef(b));
    EXPECT_TRUE(axEqual(a, b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(axEqual(a, c));
    EXPECT_EQ(macos::adoptElement(nullptr), nullptr);
}

TEST_F(AXValuesTest, CopiedValuesAreOwnedOnSuccessAndOnAWrongType) {
    const auto element = own(makeElement(42, 1));
    const auto app = static_cast<AXUIElementRef>(element.get());
    const auto title = own(makeString("Notes"));
    const auto other = own(makeOther());
    const auto parent = own(makeElement(42, 0));
    setAttribute(app, "AXTitle", title.get());
    setAttribute(app, "AXURL", other.get());
    setAttribute(app, "AXParent", parent.get());

    const auto read = macos::copyAttributeValue(app, "AXTitle");
    EXPECT_EQ(read.error, gridmere::AXError::success);
    EXPECT_EQ(read.value, AXAttributeValue(std::string("Notes")));
    const auto wrong = macos::copyAttributeValue(app, "AXURL");
    EXPECT_EQ(wrong.error, gridmere::AXError::success);
    // A value of a type that cannot be read is success with no value, which differs from a missing
    // attribute, whose error is attributeUnsupported.
    EXPECT_EQ(wrong.value, std::nullopt);
    const auto missing = macos::copyAttributeValue(app, "AXNothing");
    EXPECT_EQ(missing.error, gridmere::AXError::attributeUnsupported);
    {
        // The element copied out lives as long as its handle, and no longer.
        const auto held = macos::copyAttributeValue(app, "AXParent");
        EXPECT_EQ(retainCount(parent.get()), 3); // ours, the attribute's, the handle's
    }
    // Once the handle goes out of scope, the count drops back to ours plus the attribute's.
    EXPECT_EQ(retainCount(parent.get()), 2);
}

TEST_F(AXValuesTest, AFailedCopyReturnsTheErrorAndNoValue) {
    const auto element = own(makeElement(42, 1));
    // Every copy after this fails with the given code, and the test checks that the code comes
    // back through the mapping.
    failCopies(kAXErrorCannotComplete);
    const auto read =
        macos::copyAttributeValue(static_cast<AXUIElementRef>(element.get()), "AXTitle");
    EXPECT_EQ(read.error, gridmere::AXError::cannotComplete);
    EXPECT_EQ(read.value, std::nullopt);
}

TEST_F(AXValuesTest, WrittenValuesAreReleasedAfterTheCall) {
    const auto element = own(makeElement(42, 1));
    const auto app = static_cast<AXUIElementRef>(element.get());
    const AXAttributeValue written[] = {AXValueBox::size({300, 200}), AXBoolean{true}, AXNumber{2},
                                        AXNumber{0.5}, std::string("x")};
    // Each value written must read back equal, which covers sizes, booleans, integer and
    // fractional numbers, and strings.
    for (const auto& value : written) {
        EXPECT_EQ(macos::setAttributeValue(app, "AXValue", value), gridmere::AXError::success);
        EXPECT_EQ(macos::copyAttributeValue(app, "AXValue").value, value);
    }
    // An element is written as itself and comes back as another handle to the same element.
    const auto window = macos::adoptElement(makeElement(1, 1));
    EXPECT_EQ(macos::setAttributeValue(app, "AXValue", window), gridmere::AXError::success);
    const auto back = macos::copyAttributeValue(app, "AXValue").value;
    ASSERT_TRUE(back && std::holds_alternative<AXElement>(*back));
    EXPECT_TRUE(axEqual(std::get<AXElement>(*back), window));
    // An element list cannot be written and is refused as an illegal argument.
    EXPECT_EQ(macos::setAttributeValue(app, "AXChildren", std::vector<AXElement>{}),
              gridmere::AXError::illegalArgument);
    EXPECT_EQ(macos::performAction(app, "AXRaise"), gridmere::AXError::success);
}

TEST_F(AXValuesTest, TheElementAtAPositionIsOwnedByItsHandle) {
    const auto systemWide = own(makeElement(0, 0));
    const auto sw = static_cast<AXUIElementRef>(systemWide.get());
    // Before any element is placed at the position, the lookup reports noValue.
    EXPECT_EQ(macos::copyElementAtPosition(sw, 5, 5).error, gridmere::AXError::noValue);
    const auto button = own(makeElement(42, 9));
    setElementAtPosition(static_cast<AXUIElementRef>(button.get()));
    {
        const auto found = macos::copyElementAtPosition(sw, 5, 5);
        EXPECT_EQ(found.error, gridmere::AXError::success);
        EXPECT_EQ(macos::axRef(found.element), button.get());
        // The handle's hash is usable as a key in a standard hashed container.
        std::unordered_set<std::size_t> hashes{found.element->hash()};
        EXPECT_EQ(hashes.size(), 1u);
    }
    // After the found handle is gone, only our own reference remains.
    EXPECT_EQ(retainCount(button.get()), 1);
}

TEST_F(AXValuesTest, TheTrustCheckPassesThePromptOptionAndFreesItsDictionary) {
    macos::isProcessTrustedWithOptions(true);
    // lastTrustPrompt records the prompt option that was passed as 1 or 0.
    EXPECT_EQ(lastTrustPrompt(), 1);
    macos::isProcessTrustedWithOptions(false);
    EXPECT_EQ(lastTrustPrompt(), 0);
}

TEST_F(AXValuesTest, TheWindowListIsConvertedAndReleased) {
    const auto layer = own(makeInteger(0));
    const auto key = own(makeString("kCGWindowLayer"));
    const auto window = own(makeDictionary({{key.get(), layer.get()}}));
    // The same window dictionary is listed twice, and both entries must come back.
    setWindowList({window.get(), window.get()});
    const auto list = macos::copyWindowInfo(1 | 16, 0);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->asArray()->size(), 2u);
    // Entries of the converted dictionary are looked up by their key string.
    EXPECT_EQ(list->asArray()->front().find("kCGWindowLayer")->asInteger(), 0);
}

TEST_F(AXValuesTest, DisplayUUIDsAreReadThroughTwoCreatesAndBothReleased) {
    setDisplayUUID(1, "37D8832A-2D66-02CA-B9F7-8F30A301B230");
    EXPECT_EQ(macos::displayUUIDString(1), "37D8832A-2D66-02CA-B9F7-8F30A301B230");
    // A display with no UUID set gives nothing instead of an empty string.
    EXPECT_EQ(macos::displayUUIDString(2), std::nullopt);
}

} // namespace
} // namespace gridmere::fakecf

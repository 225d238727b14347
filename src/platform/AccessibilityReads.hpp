#pragma once

#include "platform/Accessibility.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace gridmere::axread {

// Typed reads over the Accessibility port. Every reader treats a failed call, a missing
// value and a value of another type alike: as no value. What other applications answer
// is never trusted to have the type the attribute is documented with.

// AXUIElementCopyAttributeValue: the value, or none on any error.
inline std::optional<AXAttributeValue> value(Accessibility& accessibility, const AXElement& element,
                                             std::string_view name) {
    auto result = accessibility.copyAttributeValue(element, name);
    if (result.error != AXError::success)
        return std::nullopt;
    return std::move(result.value);
}

// A string value.
inline std::optional<std::string> string(Accessibility& accessibility, const AXElement& element,
                                         std::string_view name) {
    auto read = value(accessibility, element, name);
    if (!read)
        return std::nullopt;
    if (auto* s = std::get_if<std::string>(&*read))
        return std::move(*s);
    return std::nullopt;
}

// Which values a Boolean read accepts.
enum class BooleanForm {
    // Any number object, as CFBooleanGetValue-style readers take it: a CFBoolean, or a
    // CFNumber read as zero = false, anything else = true.
    numberObject,
    // Only a CFBoolean; a number is as good as no value.
    booleanOnly,
};

// A Boolean value. `error`, if given, receives the read's result code (so a caller can tell
// a gone element from a slow one).
inline std::optional<bool> boolean(Accessibility& accessibility, const AXElement& element,
                                   std::string_view name,
                                   BooleanForm form = BooleanForm::numberObject,
                                   AXError* error = nullptr) {
    auto result = accessibility.copyAttributeValue(element, name);
    if (error)
        *error = result.error;
    if (result.error != AXError::success)
        return std::nullopt;
    const auto& read = result.value;
    if (!read)
        return std::nullopt;
    if (auto* b = std::get_if<AXBoolean>(&*read))
        return b->value;
    if (auto* n = std::get_if<AXNumber>(&*read); n && form == BooleanForm::numberObject)
        return n->value != 0;
    return std::nullopt;
}

// An element value; null when there is none.
inline AXElement element(Accessibility& accessibility, const AXElement& of, std::string_view name) {
    auto read = value(accessibility, of, name);
    if (!read)
        return nullptr;
    if (auto* e = std::get_if<AXElement>(&*read))
        return std::move(*e);
    return nullptr;
}

// A frame from the values "AXPosition" and "AXSize" answered, when both are value boxes of
// the right kind (for a caller that asks the two in separate turns).
inline std::optional<Rect> frameFrom(const AXAttributeValue& position,
                                     const std::optional<AXAttributeValue>& size) {
    if (!size)
        return std::nullopt;
    const auto* positionBox = std::get_if<AXValueBox>(&position);
    const auto* sizeBox = std::get_if<AXValueBox>(&*size);
    if (!positionBox || !sizeBox)
        return std::nullopt;
    const auto origin = positionBox->getPoint();
    const auto extent = sizeBox->getSize();
    if (!origin || !extent)
        return std::nullopt;
    return Rect{*origin, *extent};
}

// An element's frame from "AXPosition" and "AXSize", both value boxes of the right kind.
// The size is not asked for when the position cannot be read. `positionError`, if given,
// receives the position read's result code (so a caller can tell a gone element from a
// slow one).
inline std::optional<Rect> frame(Accessibility& accessibility, const AXElement& element,
                                 AXError* positionError = nullptr) {
    auto read = accessibility.copyAttributeValue(element, ax::position);
    if (positionError)
        *positionError = read.error;
    std::optional<AXAttributeValue> position;
    if (read.error == AXError::success)
        position = std::move(read.value);
    if (!position)
        return std::nullopt;
    return frameFrom(*position, value(accessibility, element, ax::size));
}

} // namespace gridmere::axread

/*
 * Wraps the accessibility, window-list and display calls that return +1 references. Each result is
 * taken into a CFRef at once and converted to the ports' types through the AXValues and CFValues
 * helpers. Attribute and action names become CFStrings through cfString first. A null element, or
 * a name that cannot be made into a CFString, is reported as illegalArgument without calling the
 * system, and the system's codes are mapped through axErrorFromCode.
 */
#include "macos/Copies.hpp"

#include "macos/AXValues.hpp"
#include "macos/CFRef.hpp"
#include "macos/CFValues.hpp"

namespace gridmere::macos {

AXCopyResult copyAttributeValue(AXUIElementRef element, std::string_view attribute) {
    const auto name = cfString(attribute);
    if (!element || !name)
        return {gridmere::AXError::illegalArgument, std::nullopt};
    // The Copy out-parameter is written straight into this CFRef through out(), so the +1 value is
    // released on every path, including the error return.
    CFRef<CFTypeRef> value;
    const auto error =
        axErrorFromCode(AXUIElementCopyAttributeValue(element, name.get(), value.out()));
    if (error != gridmere::AXError::success)
        return {error, std::nullopt};
    return {error, axValueFromCF(value.get())};
}

gridmere::AXError setAttributeValue(AXUIElementRef element, std::string_view attribute,
                                    const AXAttributeValue& value) {
    const auto name = cfString(attribute);
    // The value is converted before the checks, so a value cfFromAXValue cannot represent also
    // reports illegalArgument.
    const auto ref = cfFromAXValue(value);
    if (!element || !name || !ref)
        return gridmere::AXError::illegalArgument;
    return axErrorFromCode(AXUIElementSetAttributeValue(element, name.get(), ref.get()));
}

gridmere::AXError performAction(AXUIElementRef element, std::string_view action) {
    const auto name = cfString(action);
    if (!element || !name)
        return gridmere::AXError::illegalArgument;
    return axErrorFromCode(AXUIElementPerformAction(element, name.get()));
}

AXElementAtResult copyElementAtPosition(AXUIElementRef systemWide, float x, float y) {
    if (!systemWide)
        return {gridmere::AXError::illegalArgument, nullptr};
    CFRef<AXUIElementRef> element;
    const auto error =
        axErrorFromCode(AXUIElementCopyElementAtPosition(systemWide, x, y, element.out()));
    // A success code that comes with a null element is reported as failure, so a successful result
    // always carries an element.
    if (error != gridmere::AXError::success || !element)
        return {error == gridmere::AXError::success ? gridmere::AXError::failure : error, nullptr};
    // release() hands the +1 reference over to adoptElement, so it is released exactly once.
    return {error, adoptElement(element.release())};
}

bool isProcessTrustedWithOptions(bool prompt) {
    // A one-entry options dictionary; the prompt flag is passed as a CFBoolean because the options
    // are a CoreFoundation dictionary.
    const void* keys[] = {kAXTrustedCheckOptionPrompt};
    const void* values[] = {prompt ? kCFBooleanTrue : kCFBooleanFalse};
    const auto options = CFRef<CFDictionaryRef>::adopt(
        CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks));
    return AXIsProcessTrustedWithOptions(options.get());
}

std::optional<PlistValue> copyWindowInfo(std::uint32_t options, std::uint32_t relativeToWindow) {
    const auto list =
        CFRef<CFArrayRef>::adopt(CGWindowListCopyWindowInfo(options, relativeToWindow));
    // plistFromCF gives none for a null list, and any result that is not an array is also turned
    // into none.
    auto value = plistFromCF(list.get());
    if (!value || !value->isArray())
        return std::nullopt;
    return value;
}

std::optional<std::string> displayUUIDString(CGDirectDisplayID display) {
    // An unknown display gives a null UUID and therefore none, before any string is created.
    const auto uuid = CFRef<CFUUIDRef>::adopt(CGDisplayCreateUUIDFromDisplayID(display));
    if (!uuid)
        return std::nullopt;
    const auto text =
        CFRef<CFStringRef>::adopt(CFUUIDCreateString(kCFAllocatorDefault, uuid.get()));
    return stringFromCF(text.get());
}

} // namespace gridmere::macos

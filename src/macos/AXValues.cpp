/*
 * Converts between CoreFoundation accessibility values and the port's AXAttributeValue variant,
 * maps AXError codes, and wraps AXUIElementRef in MacAXElement handles. axValueFromCF dispatches
 * on CFGetTypeID and retains lent elements through lentElement, so each handle owns its reference.
 * cfFromAXValue builds a +1 value for each alternative it can express and an empty owner
 * otherwise. Element identity goes through CFEqual and CFHash, so two references to one element
 * compare and hash alike.
 */
#include "macos/AXValues.hpp"

#include "macos/CFValues.hpp"

#include <cmath>

namespace gridmere::macos {

gridmere::AXError axErrorFromCode(std::int32_t code) {
    using E = gridmere::AXError;
    switch (code) {
    case kAXErrorSuccess:
        return E::success;
    case kAXErrorIllegalArgument:
        return E::illegalArgument;
    case kAXErrorInvalidUIElement:
        return E::invalidUIElement;
    case kAXErrorCannotComplete:
        return E::cannotComplete;
    case kAXErrorAttributeUnsupported:
        return E::attributeUnsupported;
    case kAXErrorActionUnsupported:
        return E::actionUnsupported;
    case kAXErrorAPIDisabled:
        return E::apiDisabled;
    case kAXErrorNoValue:
        return E::noValue;
    default:
        return E::failure;
    }
}

bool MacAXElement::equals(const AXElementHandle& other) const {
    // A handle of another port fails the cast and compares unequal instead of being read as a Mac
    // element.
    const auto* mac = dynamic_cast<const MacAXElement*>(&other);
    return mac && CFEqual(ref_.get(), mac->ref_.get());
}

std::size_t MacAXElement::hash() const {
    return static_cast<std::size_t>(CFHash(ref_.get()));
}

AXUIElementRef axRef(const AXElement& element) {
    const auto* mac = dynamic_cast<const MacAXElement*>(element.get());
    return mac ? mac->ref() : nullptr;
}

AXElement adoptElement(AXUIElementRef created) {
    // A null reference gives a null handle, never a handle holding null.
    if (!created)
        return nullptr;
    return std::make_shared<const MacAXElement>(CFRef<AXUIElementRef>::adopt(created));
}

namespace {

// The value is lent by the caller or by the array holding it; retaining lets the handle outlive
// that container.
AXElement lentElement(CFTypeRef value) {
    return std::make_shared<const MacAXElement>(
        CFRef<AXUIElementRef>::retain(cfCast<AXUIElementRef>(value)));
}

std::optional<AXAttributeValue> boxFromAXValue(AXValueRef value) {
    // Only points and sizes are read; any other AXValue type, such as a rectangle, gives no value.
    switch (AXValueGetType(value)) {
    case kAXValueTypeCGPoint: {
        CGPoint point{};
        if (!AXValueGetValue(value, kAXValueTypeCGPoint, &point))
            return std::nullopt;
        return AXValueBox::point({point.x, point.y});
    }
    case kAXValueTypeCGSize: {
        CGSize size{};
        if (!AXValueGetValue(value, kAXValueTypeCGSize, &size))
            return std::nullopt;
        return AXValueBox::size({size.width, size.height});
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<AXAttributeValue> axValueFromCF(CFTypeRef value) {
    if (!value)
        return std::nullopt;
    const CFTypeID type = CFGetTypeID(value);
    if (type == AXValueGetTypeID())
        return boxFromAXValue(cfCast<AXValueRef>(value));
    if (type == CFStringGetTypeID()) {
        // A string that stringFromCF cannot convert gives no value.
        auto text = stringFromCF(value);
        return text ? std::optional<AXAttributeValue>(std::move(*text)) : std::nullopt;
    }
    // CFBoolean has its own type id, so booleans are caught here and never reach the number
    // branch.
    if (type == CFBooleanGetTypeID())
        return AXBoolean{static_cast<bool>(CFBooleanGetValue(cfCast<CFBooleanRef>(value)))};
    if (type == CFNumberGetTypeID()) {
        // Every CFNumber is read as a double; a false return from the conversion gives no value.
        double number = 0;
        if (!CFNumberGetValue(cfCast<CFNumberRef>(value), kCFNumberDoubleType, &number))
            return std::nullopt;
        return AXNumber{number};
    }
    if (type == AXUIElementGetTypeID())
        return lentElement(value);
    if (type == CFArrayGetTypeID()) {
        const auto array = cfCast<CFArrayRef>(value);
        const CFIndex count = CFArrayGetCount(array);
        std::vector<AXElement> elements;
        // CFIndex is signed; the guard keeps a non-positive count out of the unsigned cast.
        if (count > 0)
            elements.reserve(static_cast<std::size_t>(count));
        for (CFIndex i = 0; i < count; ++i) {
            const CFTypeRef item = CFArrayGetValueAtIndex(array, i);
            // One item that is not an element, as in a list of strings, rejects the whole array.
            if (!item || CFGetTypeID(item) != AXUIElementGetTypeID())
                return std::nullopt;
            elements.push_back(lentElement(item));
        }
        return elements;
    }
    return std::nullopt;
}

CFRef<CFTypeRef> cfFromAXValue(const AXAttributeValue& value) {
    if (const auto* box = std::get_if<AXValueBox>(&value)) {
        if (auto p = box->getPoint()) {
            const CGPoint point{p->x, p->y};
            return CFRef<CFTypeRef>::adopt(AXValueCreate(kAXValueTypeCGPoint, &point));
        }
        if (auto s = box->getSize()) {
            const CGSize size{s->width, s->height};
            return CFRef<CFTypeRef>::adopt(AXValueCreate(kAXValueTypeCGSize, &size));
        }
        // A box holding neither a point nor a size has nothing to write.
        return {};
    }
    if (const auto* text = std::get_if<std::string>(&value))
        return CFRef<CFTypeRef>::adopt(cfString(*text).release());
    if (const auto* b = std::get_if<AXBoolean>(&value))
        return cfFromPlist(PlistValue(b->value));
    if (const auto* n = std::get_if<AXNumber>(&value)) {
        // A whole number is written as an integer, which is what applications' integer
        // attributes compare against; anything else as a double.
        if (std::trunc(n->value) == n->value && std::abs(n->value) < 9.0e15)
            return cfFromPlist(PlistValue(static_cast<std::int64_t>(n->value)));
        return cfFromPlist(PlistValue(n->value));
    }
    if (const auto* e = std::get_if<AXElement>(&value)) {
        // The element is lent by the handle, so it is retained for the new owner; a handle of
        // another port gives an empty owner.
        if (auto ref = axRef(*e))
            return CFRef<CFTypeRef>::retain(ref);
        return {};
    }
    // Only the element list is left, and it is never written.
    return {};
}

} // namespace gridmere::macos

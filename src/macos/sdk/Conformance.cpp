// Built on a Mac only: our declarations of the C frameworks (Types.h, Functions.h), which
// stand in for the SDK where there is none, compared with the SDK's own. Every function and
// exported constant of Functions.h is declared again here after the SDK's headers, so a
// parameter or result that differs is a conflicting declaration; every type and constant of
// Types.h, read into a namespace of its own, is compared by size, signedness and value.
// Nothing here runs: it compiles, or the Mac build stops.

#if !defined(__APPLE__)
#error "the conformance check compares our declarations with an Apple SDK's"
#endif

#include "macos/sdk/Frameworks.h"
#include "macos/sdk/Functions.h"

#include <cstddef>
#include <type_traits>

namespace ours {
#include "macos/sdk/Types.h"
}

namespace {

// The same size and, for integers and enumerations, the same signedness.
template <class Ours, class Theirs> constexpr bool sameKind() {
    if constexpr (std::is_enum_v<Theirs>)
        return sameKind<Ours, std::underlying_type_t<Theirs>>();
    else if constexpr (std::is_integral_v<Theirs>)
        return sizeof(Ours) == sizeof(Theirs) && std::is_signed_v<Ours> == std::is_signed_v<Theirs>;
    else
        return sizeof(Ours) == sizeof(Theirs) && alignof(Ours) == alignof(Theirs);
}

#define GRIDMERE_SAME_TYPE(T) static_assert(sameKind<ours::T, ::T>(), #T " differs from the SDK's")
#define GRIDMERE_SAME_VALUE(c)                                                                     \
    static_assert(static_cast<long long>(ours::c) == static_cast<long long>(::c),                  \
                  #c " differs from the SDK's")

// CoreFoundation.
GRIDMERE_SAME_TYPE(CFTypeRef);
GRIDMERE_SAME_TYPE(CFIndex);
GRIDMERE_SAME_TYPE(CFTypeID);
GRIDMERE_SAME_TYPE(CFHashCode);
GRIDMERE_SAME_TYPE(CFOptionFlags);
GRIDMERE_SAME_TYPE(Boolean);
GRIDMERE_SAME_TYPE(CFStringEncoding);
GRIDMERE_SAME_TYPE(CFNumberType);
GRIDMERE_SAME_TYPE(CFTimeInterval);
GRIDMERE_SAME_TYPE(CFArrayCallBacks);
GRIDMERE_SAME_TYPE(CFDictionaryKeyCallBacks);
GRIDMERE_SAME_TYPE(CFDictionaryValueCallBacks);
GRIDMERE_SAME_VALUE(kCFNumberSInt32Type);
GRIDMERE_SAME_VALUE(kCFNumberSInt64Type);
GRIDMERE_SAME_VALUE(kCFNumberFloat64Type);
GRIDMERE_SAME_VALUE(kCFNumberDoubleType);
GRIDMERE_SAME_VALUE(kCFStringEncodingUTF8);

// CoreGraphics.
GRIDMERE_SAME_TYPE(CGFloat);
GRIDMERE_SAME_TYPE(CGPoint);
GRIDMERE_SAME_TYPE(CGSize);
GRIDMERE_SAME_TYPE(CGRect);
static_assert(offsetof(ours::CGRect, size) == offsetof(::CGRect, size));
GRIDMERE_SAME_TYPE(CGError);
GRIDMERE_SAME_TYPE(CGDirectDisplayID);
GRIDMERE_SAME_TYPE(CGDisplayCount);
GRIDMERE_SAME_TYPE(CGDisplayChangeSummaryFlags);
GRIDMERE_SAME_TYPE(CGWindowID);
GRIDMERE_SAME_TYPE(CGWindowListOption);
GRIDMERE_SAME_TYPE(CGWindowImageOption);
GRIDMERE_SAME_TYPE(boolean_t);
GRIDMERE_SAME_TYPE(CGEventType);
GRIDMERE_SAME_TYPE(CGEventMask);
GRIDMERE_SAME_TYPE(CGEventFlags);
GRIDMERE_SAME_TYPE(CGEventField);
GRIDMERE_SAME_TYPE(CGEventSourceRef);
GRIDMERE_SAME_TYPE(CGKeyCode);
GRIDMERE_SAME_TYPE(CGEventTapLocation);
GRIDMERE_SAME_TYPE(CGEventTapPlacement);
GRIDMERE_SAME_TYPE(CGEventTapOptions);
GRIDMERE_SAME_TYPE(CGBitmapInfo);
GRIDMERE_SAME_TYPE(CGInterpolationQuality);
GRIDMERE_SAME_VALUE(kCGErrorSuccess);
GRIDMERE_SAME_VALUE(kCGKeyboardEventKeycode);
GRIDMERE_SAME_VALUE(kCGHIDEventTap);
GRIDMERE_SAME_VALUE(kCGSessionEventTap);
GRIDMERE_SAME_VALUE(kCGHeadInsertEventTap);
GRIDMERE_SAME_VALUE(kCGEventTapOptionDefault);
GRIDMERE_SAME_VALUE(kCGEventTapOptionListenOnly);
GRIDMERE_SAME_VALUE(kCGEventLeftMouseDown);
GRIDMERE_SAME_VALUE(kCGEventLeftMouseUp);
GRIDMERE_SAME_VALUE(kCGEventTapDisabledByTimeout);
GRIDMERE_SAME_VALUE(kCGEventTapDisabledByUserInput);
GRIDMERE_SAME_VALUE(kCGImageAlphaPremultipliedFirst);

// Accessibility.
GRIDMERE_SAME_TYPE(AXError);
GRIDMERE_SAME_TYPE(AXValueType);
GRIDMERE_SAME_VALUE(kAXErrorSuccess);
GRIDMERE_SAME_VALUE(kAXErrorFailure);
GRIDMERE_SAME_VALUE(kAXErrorIllegalArgument);
GRIDMERE_SAME_VALUE(kAXErrorInvalidUIElement);
GRIDMERE_SAME_VALUE(kAXErrorInvalidUIElementObserver);
GRIDMERE_SAME_VALUE(kAXErrorCannotComplete);
GRIDMERE_SAME_VALUE(kAXErrorAttributeUnsupported);
GRIDMERE_SAME_VALUE(kAXErrorActionUnsupported);
GRIDMERE_SAME_VALUE(kAXErrorNotificationUnsupported);
GRIDMERE_SAME_VALUE(kAXErrorNotImplemented);
GRIDMERE_SAME_VALUE(kAXErrorNotificationAlreadyRegistered);
GRIDMERE_SAME_VALUE(kAXErrorNotificationNotRegistered);
GRIDMERE_SAME_VALUE(kAXErrorAPIDisabled);
GRIDMERE_SAME_VALUE(kAXErrorNoValue);
GRIDMERE_SAME_VALUE(kAXErrorParameterizedAttributeUnsupported);
GRIDMERE_SAME_VALUE(kAXErrorNotEnoughPrecision);
GRIDMERE_SAME_VALUE(kAXValueTypeCGPoint);
GRIDMERE_SAME_VALUE(kAXValueTypeCGSize);
GRIDMERE_SAME_VALUE(kAXValueTypeCGRect);

// Carbon hot keys.
GRIDMERE_SAME_TYPE(OSStatus);
GRIDMERE_SAME_TYPE(OSType);
GRIDMERE_SAME_TYPE(UInt32);
GRIDMERE_SAME_TYPE(EventParamName);
GRIDMERE_SAME_TYPE(EventParamType);
GRIDMERE_SAME_TYPE(OptionBits);
GRIDMERE_SAME_TYPE(ByteCount);
GRIDMERE_SAME_TYPE(ItemCount);
GRIDMERE_SAME_TYPE(EventHotKeyID);
GRIDMERE_SAME_TYPE(EventTypeSpec);
GRIDMERE_SAME_VALUE(kEventClassKeyboard);
GRIDMERE_SAME_VALUE(kEventHotKeyPressed);
GRIDMERE_SAME_VALUE(kEventParamDirectObject);
GRIDMERE_SAME_VALUE(typeEventHotKeyID);
GRIDMERE_SAME_VALUE(noErr);
GRIDMERE_SAME_VALUE(eventNotHandledErr);
GRIDMERE_SAME_VALUE(eventHotKeyExistsErr);
GRIDMERE_SAME_VALUE(cmdKey);
GRIDMERE_SAME_VALUE(shiftKey);
GRIDMERE_SAME_VALUE(optionKey);
GRIDMERE_SAME_VALUE(controlKey);

// libdispatch.
GRIDMERE_SAME_TYPE(qos_class_t);
GRIDMERE_SAME_VALUE(QOS_CLASS_USER_INITIATED);
GRIDMERE_SAME_VALUE(QOS_CLASS_UTILITY);

#undef GRIDMERE_SAME_TYPE
#undef GRIDMERE_SAME_VALUE

} // namespace

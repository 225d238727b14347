// The types and constants of the C frameworks Gridmere calls (CoreFoundation,
// ApplicationServices/HIServices accessibility, CoreGraphics, ColorSync, Carbon hot keys,
// libdispatch), declared by us from Apple's public documentation, for machines without an
// Apple SDK. Only what Gridmere uses is here. On a Mac the SDK's own headers are used instead
// (see Frameworks.h), and Conformance.cpp compares every name below with the SDK's.
//
// Conformance.cpp includes this file inside a namespace of its own, so nothing here may
// assume it is at global scope.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

// ---- CoreFoundation -------------------------------------------------------------------------
typedef const void* CFTypeRef;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;
typedef unsigned char Boolean;
typedef uint32_t CFStringEncoding;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef const struct __CFUUID* CFUUIDRef;
typedef struct __CFMachPort* CFMachPortRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef CFStringRef CFRunLoopMode;
typedef CFIndex CFNumberType;
typedef double CFTimeInterval;

// CFNumberType: the kinds Gridmere reads and writes.
enum : CFIndex {
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat64Type = 6,
    kCFNumberDoubleType = 13,
};

// CFStringBuiltInEncodings.
enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };

// The callback tables of arrays and dictionaries; Gridmere only passes the system's own
// (kCFTypeArrayCallBacks and friends), so their layout is never touched.
typedef struct {
    CFIndex version;
    const void* (*retain)(CFAllocatorRef, const void*);
    void (*release)(CFAllocatorRef, const void*);
    CFStringRef (*copyDescription)(const void*);
    Boolean (*equal)(const void*, const void*);
} CFArrayCallBacks;

typedef struct {
    CFIndex version;
    const void* (*retain)(CFAllocatorRef, const void*);
    void (*release)(CFAllocatorRef, const void*);
    CFStringRef (*copyDescription)(const void*);
    Boolean (*equal)(const void*, const void*);
    CFHashCode (*hash)(const void*);
} CFDictionaryKeyCallBacks;

typedef struct {
    CFIndex version;
    const void* (*retain)(CFAllocatorRef, const void*);
    void (*release)(CFAllocatorRef, const void*);
    CFStringRef (*copyDescription)(const void*);
    Boolean (*equal)(const void*, const void*);
} CFDictionaryValueCallBacks;

// ---- CoreGraphics ---------------------------------------------------------------------------
typedef double CGFloat; // 64-bit platforms only
struct CGPoint {
    CGFloat x;
    CGFloat y;
};
typedef struct CGPoint CGPoint;
struct CGSize {
    CGFloat width;
    CGFloat height;
};
typedef struct CGSize CGSize;
struct CGRect {
    CGPoint origin;
    CGSize size;
};
typedef struct CGRect CGRect;

typedef int32_t CGError;
enum : CGError { kCGErrorSuccess = 0 };

typedef uint32_t CGDirectDisplayID;
typedef uint32_t CGDisplayCount;
typedef uint32_t CGDisplayChangeSummaryFlags;
typedef void (*CGDisplayReconfigurationCallBack)(CGDirectDisplayID display,
                                                 CGDisplayChangeSummaryFlags flags, void* userInfo);

typedef uint32_t CGWindowID;
typedef int boolean_t;
typedef uint32_t CGWindowListOption;
typedef uint32_t CGWindowImageOption;

typedef struct __CGEvent* CGEventRef;
typedef struct __CGEventTapProxy* CGEventTapProxy;
typedef struct __CGEventSource* CGEventSourceRef;
typedef uint16_t CGKeyCode;
typedef uint32_t CGEventType;
typedef uint64_t CGEventMask;
typedef uint64_t CGEventFlags;
typedef uint32_t CGEventTapLocation;
typedef uint32_t CGEventTapPlacement;
typedef uint32_t CGEventTapOptions;
typedef CGEventRef (*CGEventTapCallBack)(CGEventTapProxy proxy, CGEventType type, CGEventRef event,
                                         void* userInfo);

enum : CGEventTapLocation { kCGHIDEventTap = 0, kCGSessionEventTap = 1 };
enum : CGEventTapPlacement { kCGHeadInsertEventTap = 0 };
enum : CGEventTapOptions { kCGEventTapOptionDefault = 0, kCGEventTapOptionListenOnly = 1 };
typedef uint32_t CGEventField;
enum : CGEventField { kCGKeyboardEventKeycode = 9 };
enum : CGEventType {
    kCGEventLeftMouseDown = 1,
    kCGEventLeftMouseUp = 2,
    kCGEventTapDisabledByTimeout = 0xFFFFFFFE,
    kCGEventTapDisabledByUserInput = 0xFFFFFFFF,
};

typedef struct CGImage* CGImageRef;
typedef struct CGContext* CGContextRef;
typedef struct CGColorSpace* CGColorSpaceRef;
typedef uint32_t CGBitmapInfo;
typedef int32_t CGInterpolationQuality;
enum : CGBitmapInfo { kCGImageAlphaPremultipliedFirst = 2 };

// ---- ApplicationServices: accessibility -----------------------------------------------------
typedef const struct __AXUIElement* AXUIElementRef;
typedef const struct __AXValue* AXValueRef;
typedef int32_t AXError;
typedef uint32_t AXValueType;

enum : AXError {
    kAXErrorSuccess = 0,
    kAXErrorFailure = -25200,
    kAXErrorIllegalArgument = -25201,
    kAXErrorInvalidUIElement = -25202,
    kAXErrorInvalidUIElementObserver = -25203,
    kAXErrorCannotComplete = -25204,
    kAXErrorAttributeUnsupported = -25205,
    kAXErrorActionUnsupported = -25206,
    kAXErrorNotificationUnsupported = -25207,
    kAXErrorNotImplemented = -25208,
    kAXErrorNotificationAlreadyRegistered = -25209,
    kAXErrorNotificationNotRegistered = -25210,
    kAXErrorAPIDisabled = -25211,
    kAXErrorNoValue = -25212,
    kAXErrorParameterizedAttributeUnsupported = -25213,
    kAXErrorNotEnoughPrecision = -25214,
};

enum : AXValueType {
    kAXValueTypeCGPoint = 1,
    kAXValueTypeCGSize = 2,
    kAXValueTypeCGRect = 3,
};

// ---- Carbon hot keys ------------------------------------------------------------------------
typedef int32_t OSStatus;
typedef uint32_t OSType;
typedef uint32_t UInt32;
typedef struct OpaqueEventHotKeyRef* EventHotKeyRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventRef* EventRef;
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                        void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;
typedef uint32_t EventParamName;
typedef uint32_t EventParamType;
typedef uint32_t OptionBits;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;

struct EventHotKeyID {
    OSType signature;
    UInt32 id;
};
typedef struct EventHotKeyID EventHotKeyID;

struct EventTypeSpec {
    uint32_t eventClass;
    uint32_t eventKind;
};
typedef struct EventTypeSpec EventTypeSpec;

enum : uint32_t {
    kEventClassKeyboard = 0x6B657962, // 'keyb'
    kEventHotKeyPressed = 5,
    kEventParamDirectObject = 0x2D2D2D2D, // '----'
    typeEventHotKeyID = 0x686B6964,       // 'hkid'
};
enum : OSStatus { noErr = 0, eventNotHandledErr = -9874, eventHotKeyExistsErr = -9878 };
// The modifier bits RegisterEventHotKey takes (Events.h).
enum : UInt32 { cmdKey = 0x0100, shiftKey = 0x0200, optionKey = 0x0800, controlKey = 0x1000 };

// ---- libdispatch ----------------------------------------------------------------------------
// Only the global queues and function-pointer submission: the main queue is reached through
// Foundation (it is a macro over a private symbol, not a function one could declare).
struct dispatch_queue_s {};
struct dispatch_queue_global_s : dispatch_queue_s {};
typedef struct dispatch_queue_s* dispatch_queue_t;
typedef struct dispatch_queue_global_s* dispatch_queue_global_t;
typedef void (*dispatch_function_t)(void*);
typedef unsigned int qos_class_t;
enum : qos_class_t {
    QOS_CLASS_USER_INITIATED = 0x19,
    QOS_CLASS_UTILITY = 0x11,
};

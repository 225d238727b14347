// The functions and exported constants of the C frameworks Gridmere calls, declared by us from
// Apple's public documentation; the types they use are in Types.h. On a machine without an
// Apple SDK this is the declaration Gridmere compiles against. On a Mac, Conformance.cpp
// includes it after the SDK's own headers: each line below then redeclares the SDK's
// function or constant, and any difference in a parameter or result is a compile error.
#pragma once

// Off a Mac the types are ours too; on a Mac (the conformance check) they are the SDK's.
#if !defined(__APPLE__)
#include "macos/sdk/Types.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- CoreFoundation -------------------------------------------------------------------------
extern const CFAllocatorRef kCFAllocatorDefault;
// These are shared singleton objects, so a boolean can be tested with CFBooleanGetValue or by
// comparing its pointer with these.
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
// Passing these tables to CFArrayCreate or CFDictionaryCreate makes the collection CFRetain each
// element it stores and CFRelease it when the collection is destroyed.
extern const CFArrayCallBacks kCFTypeArrayCallBacks;
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;
// A source added in kCFRunLoopCommonModes fires in every mode of the common set, for example while
// a menu is tracking; one added only in kCFRunLoopDefaultMode waits until the run loop returns to
// the default mode.
extern const CFRunLoopMode kCFRunLoopCommonModes;
extern const CFRunLoopMode kCFRunLoopDefaultMode;

// Core Foundation's ownership rule: a function with Create or Copy in its name returns a reference
// the caller owns and must release once with CFRelease, while a Get function returns one the
// caller does not own.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
// Comparing this with a type's own GetTypeID, such as CFStringGetTypeID(), is how an untyped
// CFTypeRef is identified before it is cast, for example a value from
// AXUIElementCopyAttributeValue.
CFTypeID CFGetTypeID(CFTypeRef cf);
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CFHashCode CFHash(CFTypeRef cf);

CFTypeID CFBooleanGetTypeID(void);
Boolean CFBooleanGetValue(CFBooleanRef boolean);

CFTypeID CFNumberGetTypeID(void);
Boolean CFNumberIsFloatType(CFNumberRef number);
// The number is converted to theType and written to valuePtr; the result is false when that
// conversion loses information, so 3.7 read as kCFNumberSInt32Type stores 3 and returns false.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);

CFTypeID CFStringGetTypeID(void);
CFIndex CFStringGetLength(CFStringRef theString);
// This gives the worst case in bytes without a terminator, so the buffer passed to
// CFStringGetCString needs one more byte for the trailing NUL.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Returns false when the buffer is too small or the string cannot be represented in the encoding,
// so the buffer's contents are not usable then.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// numBytes counts bytes, not characters; with isExternalRepresentation false, no byte-order mark
// is expected in the input.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const uint8_t* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);

CFTypeID CFArrayGetTypeID(void);
CFIndex CFArrayGetCount(CFArrayRef theArray);
// idx must be in the range 0 to count minus 1, and the returned pointer is not owned by the
// caller.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);

CFTypeID CFDictionaryGetTypeID(void);
CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
// Both arrays need room for CFDictionaryGetCount entries; key i and value i are written at the
// same index.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values);
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);

CFStringRef CFUUIDCreateString(CFAllocatorRef alloc, CFUUIDRef uuid);

CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef allocator, CFMachPortRef port,
                                                 CFIndex order);
// Invalidating the port stops its events, and the run loop source made from it must also be
// removed with CFRunLoopRemoveSource.
void CFMachPortInvalidate(CFMachPortRef port);
CFRunLoopRef CFRunLoopGetMain(void);
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);

// ---- ApplicationServices: accessibility -----------------------------------------------------
extern CFStringRef kAXTrustedCheckOptionPrompt; // not const in the SDK

Boolean AXIsProcessTrusted(void);
// An options dictionary that maps kAXTrustedCheckOptionPrompt to kCFBooleanTrue asks the system to
// show its permission prompt; the result is the trust state at the time of the call.
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options);
CFTypeID AXUIElementGetTypeID(void);
AXUIElementRef AXUIElementCreateApplication(pid_t pid);
AXUIElementRef AXUIElementCreateSystemWide(void);
AXError AXUIElementSetMessagingTimeout(AXUIElementRef element, float timeoutInSeconds);
// On success *value is an owned reference, following the Copy rule, and must be released once.
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                      CFTypeRef* value);
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                     CFTypeRef value);
// x and y are global screen coordinates with the origin at the top left of the main display.
AXError AXUIElementCopyElementAtPosition(AXUIElementRef application, float x, float y,
                                         AXUIElementRef* element);
AXError AXUIElementGetPid(AXUIElementRef element, pid_t* pid);
AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action);
CFTypeID AXValueGetTypeID(void);
// The struct at valuePtr is copied according to theType, so kAXValueTypeCGPoint must be paired
// with a CGPoint.
AXValueRef AXValueCreate(AXValueType theType, const void* valuePtr);
AXValueType AXValueGetType(AXValueRef value);
// Returns false when theType differs from the type the value holds, and nothing usable is written
// then.
Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr);

// ---- CoreGraphics: displays -----------------------------------------------------------------
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               uint32_t* displayCount);
// Returns kCGNullDirectDisplay, which is 0, when the display mirrors no other display.
CGDirectDisplayID CGDisplayMirrorsDisplay(CGDirectDisplayID display);
CGRect CGDisplayBounds(CGDirectDisplayID display);
size_t CGDisplayPixelsWide(CGDirectDisplayID display);
size_t CGDisplayPixelsHigh(CGDirectDisplayID display);
uint32_t CGDisplayVendorNumber(CGDirectDisplayID display);
uint32_t CGDisplayModelNumber(CGDirectDisplayID display);
uint32_t CGDisplaySerialNumber(CGDirectDisplayID display);
boolean_t CGDisplayIsBuiltin(CGDirectDisplayID display);
// Removing the callback later takes the same callback and userInfo pair that was used to register
// it.
CGError CGDisplayRegisterReconfigurationCallback(CGDisplayReconfigurationCallBack callback,
                                                 void* userInfo);
CGError CGDisplayRemoveReconfigurationCallback(CGDisplayReconfigurationCallBack callback,
                                               void* userInfo);
// ColorSync.
CFUUIDRef CGDisplayCreateUUIDFromDisplayID(uint32_t displayID);

// ---- CoreGraphics: windows, events, permissions ---------------------------------------------
CFArrayRef CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow);

// Returns NULL when the tap cannot be created, for example without input-monitoring permission;
// otherwise the port feeds the run loop through CFMachPortCreateRunLoopSource.
CFMachPortRef CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place,
                               CGEventTapOptions options, CGEventMask eventsOfInterest,
                               CGEventTapCallBack callback, void* userInfo);
// The system disables a slow tap and reports this with kCGEventTapDisabledByTimeout; calling this
// with true turns the tap back on.
void CGEventTapEnable(CFMachPortRef tap, bool enable);
bool CGEventTapIsEnabled(CFMachPortRef tap);
CGEventFlags CGEventGetFlags(CGEventRef event);
CGPoint CGEventGetLocation(CGEventRef event);
// Called with kCGKeyboardEventKeycode, this returns the event's virtual key code.
int64_t CGEventGetIntegerValueField(CGEventRef event, CGEventField field);
// keyDown true makes a press and false a release, so one keystroke needs two events, each posted
// and then released.
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown);
void CGEventSetFlags(CGEventRef event, CGEventFlags flags);
void CGEventPost(CGEventTapLocation tap, CGEventRef event);
// Moves the cursor without generating mouse-moved events.
CGError CGWarpMouseCursorPosition(CGPoint newCursorPosition);

// The Preflight functions report access without prompting; the Request functions can show the
// system's prompt.
bool CGPreflightListenEventAccess(void);
bool CGRequestListenEventAccess(void);
bool CGPreflightScreenCaptureAccess(void);
bool CGRequestScreenCaptureAccess(void);

// ---- CoreGraphics: bitmaps ------------------------------------------------------------------
CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
void CGColorSpaceRelease(CGColorSpaceRef space);
// With kCGImageAlphaPremultipliedFirst and 8 bits per component a pixel takes 4 bytes, so
// bytesPerRow must be at least width × 4, for example 400 for 100 pixels; passing data as NULL
// lets Core Graphics allocate the buffer.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, uint32_t bitmapInfo);
// The image is a copy owned by the caller and is released with CGImageRelease.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
void CGContextRelease(CGContextRef c);
void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality);
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
// Saving the state before CGContextScaleCTM and restoring it afterwards keeps a scale or flip from
// carrying over into later drawing.
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
void CGImageRelease(CGImageRef image);

// ---- Carbon hot keys ------------------------------------------------------------------------
EventTargetRef GetApplicationEventTarget(void);
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                             ItemCount inNumTypes, const EventTypeSpec* inList, void* inUserData,
                             EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
// The signature and id pair in inHotKeyID is what GetEventParameter later reports when the key
// fires; if the key combination is already registered, the call returns eventHotKeyExistsErr.
OSStatus RegisterEventHotKey(UInt32 inHotKeyCode, UInt32 inHotKeyModifiers,
                             EventHotKeyID inHotKeyID, EventTargetRef inTarget,
                             OptionBits inOptions, EventHotKeyRef* outRef);
OSStatus UnregisterEventHotKey(EventHotKeyRef inHotKey);
// A hot-key identifier is read with kEventParamDirectObject, typeEventHotKeyID and a buffer size
// of sizeof(EventHotKeyID).
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outData);

// ---- libdispatch ----------------------------------------------------------------------------
dispatch_queue_global_t dispatch_get_global_queue(intptr_t identifier, uintptr_t flags);
// work(context) runs later on the queue, so whatever context points to must stay valid until then.
void dispatch_async_f(dispatch_queue_t queue, void* context, dispatch_function_t work);

#ifdef __cplusplus
}
#endif

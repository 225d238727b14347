#pragma once

// A counting fake of the CoreFoundation, accessibility, window-list and display-UUID calls
// the adapter's pure part makes, so that its +1 rule is checked on any machine. Objects are
// never freed while a test runs: one released to zero is marked dead and kept, so a release
// or a retain after that is recorded instead of corrupting memory. Arrays and dictionaries
// made with the system's callbacks retain their members and release them when they die, as
// CoreFoundation's do; kCFBooleanTrue and kCFBooleanFalse are never counted.

#include "macos/sdk/Frameworks.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gridmere::fakecf {

// The fake's type ids.
enum TypeID : CFTypeID {
    booleanType = 1,
    numberType,
    stringType,
    arrayType,
    dictionaryType,
    axValueType,
    axElementType,
    uuidType,
    otherType, // something a reader must refuse (a CFURL, a CFData)
};

// What went wrong with the counting during a test.
struct Faults {
    int overReleases = 0;    // CFRelease of an object already at zero
    int useAfterRelease = 0; // CFRetain of, or a call on, an object already at zero
    int nullReleases = 0;    // CFRelease(NULL), which crashes on a Mac
};

// Starts a test with no objects and no faults.
void reset();
// Objects made during the test and not released to zero (the leaks), other than any the test
// still holds on purpose.
int liveObjects();
const Faults& faults();
long retainCount(CFTypeRef ref);

// +1 references, as a Create function hands them out.
CFStringRef makeString(const std::string& text);
CFNumberRef makeInteger(std::int64_t value);
CFNumberRef makeReal(double value);
CFArrayRef makeArray(const std::vector<CFTypeRef>& items);
CFDictionaryRef makeDictionary(const std::vector<std::pair<CFTypeRef, CFTypeRef>>& entries);
CFTypeRef makeOther();
// An element of an application; equal (CFEqual) to every other made with the same ids.
AXUIElementRef makeElement(int pid, int id);
AXValueRef makePointValue(double x, double y);
AXValueRef makeRectValue();

// What the fake system answers.
// An element's attribute: the element keeps a reference of its own to `value`.
void setAttribute(AXUIElementRef element, const std::string& name, CFTypeRef value);
// Makes AXUIElementCopyAttributeValue fail with `error` for every attribute.
void failCopies(std::int32_t error);
// The element AXUIElementCopyElementAtPosition finds (the test keeps it alive).
void setElementAtPosition(AXUIElementRef element);
// The windows CGWindowListCopyWindowInfo lists, in a new array each time (the test keeps them
// alive).
void setWindowList(const std::vector<CFTypeRef>& windows);
// The UUID text of a display; displays without one have no UUID.
void setDisplayUUID(CGDirectDisplayID display, const std::string& text);
// The last value AXIsProcessTrustedWithOptions was asked to prompt with, -1 before any.
int lastTrustPrompt();

} // namespace gridmere::fakecf

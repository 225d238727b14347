/*
 * A counting fake of CoreFoundation and the accessibility calls. Every object made lives in a
 * static State until reset, so a reference stays readable after its count reaches zero. The extern
 * "C" functions turn a CFTypeRef back into its Object and read the variant payload, and CFRetain
 * and CFRelease record faults instead of freeing anything. The test hooks in the namespace set
 * what the fake system answers. reset destroys every object, so no reference made before it may be
 * used after it; CountingTest calls it in SetUp. The boolean constants and the prompt key are
 * immortal statics outside that vector.
 */
#include "FakeCoreFoundation.hpp"

#include <cstring>
#include <functional>
#include <memory>
#include <variant>

namespace gridmere::fakecf {
namespace {

struct Object;
using Ref = const Object*;

// isFloat picks the field that holds the value: makeInteger(7) gives {false, 7, 0} and
// makeReal(1.5) gives {true, 0, 1.5}.
struct Number {
    bool isFloat = false;
    std::int64_t integer = 0;
    double real = 0;
};
struct AXBox {
    AXValueType type = 0;
    double a = 0, b = 0;
};
struct Element {
    int pid = 0, id = 0;
    std::map<std::string, CFTypeRef> attributes; // each held with a reference
};
struct Members {
    std::vector<CFTypeRef> keys; // dictionaries only
    std::vector<CFTypeRef> values;
    // True only for containers built through makeArray or makeDictionary; a false one holds
    // borrowed pointers that dropMembers leaves alone.
    bool retained = false; // made with the system's callbacks
};

struct Object {
    TypeID type = otherType;
    // Starts at 1, the +1 a Create function hands out; an immortal object's count is never
    // changed.
    long count = 1;
    bool immortal = false;
    std::variant<std::monostate, bool, Number, std::string, Members, AXBox, Element> payload;
};

struct State {
    std::vector<std::unique_ptr<Object>> objects;
    Faults faults;
    // Any value other than kAXErrorSuccess makes every attribute copy fail with it until reset.
    std::int32_t copyError = kAXErrorSuccess;
    CFTypeRef elementAtPosition = nullptr;
    std::vector<CFTypeRef> windowList;
    std::map<CGDirectDisplayID, std::string> uuids;
    int trustPrompt = -1;
};

State& state() {
    static State s;
    return s;
}

// These are outside the objects vector, so reset never destroys them and liveObjects never counts
// them.
Object trueObject{booleanType, 1, true, true};
Object falseObject{booleanType, 1, true, false};
Object promptKey{stringType, 1, true, std::string("AXTrustedCheckOptionPrompt")};

// The reference is the Object's address; nothing checks that it was made by this fake.
Object* object(CFTypeRef ref) {
    return static_cast<Object*>(const_cast<void*>(ref));
}

template <class T> T* payload(CFTypeRef ref) {
    return std::get_if<T>(&object(ref)->payload);
}

// A call on an object: fine while it is alive.
Object* alive(CFTypeRef ref) {
    auto* o = object(ref);
    // The fault is recorded but the object is still returned, and the call goes on, since a dead
    // object is still in memory.
    if (!o->immortal && o->count <= 0)
        ++state().faults.useAfterRelease;
    return o;
}

// The object is owned by a unique_ptr, so the returned address stays valid when the vector grows
// and lasts until reset.
template <class P> const void* make(TypeID type, P value) {
    auto o = std::make_unique<Object>();
    o->type = type;
    o->payload = std::move(value);
    state().objects.push_back(std::move(o));
    return state().objects.back().get();
}

// Runs once, when a count falls to zero; it gives back the references a retaining container or an
// element holds on its members and attributes.
void dropMembers(Object& o) {
    if (auto* members = std::get_if<Members>(&o.payload); members && members->retained) {
        for (auto key : members->keys)
            CFRelease(key);
        for (auto value : members->values)
            CFRelease(value);
    }
    if (auto* element = std::get_if<Element>(&o.payload)) {
        for (auto& [name, value] : element->attributes)
            CFRelease(value);
        element->attributes.clear();
    }
}

} // namespace

void reset() {
    auto& s = state();
    s.windowList.clear();
    s.elementAtPosition = nullptr;
    s.objects.clear();
    s.faults = {};
    s.copyError = kAXErrorSuccess;
    s.uuids.clear();
    s.trustPrompt = -1;
}

int liveObjects() {
    int live = 0;
    // Only a positive count counts, so an object released to 0 is not a leak even though it is
    // still kept.
    for (const auto& o : state().objects)
        live += o->count > 0 ? 1 : 0;
    return live;
}

const Faults& faults() {
    return state().faults;
}

long retainCount(CFTypeRef ref) {
    // Reads 0 for an object released to zero, because it is never freed.
    return object(ref)->count;
}

CFStringRef makeString(const std::string& text) {
    return static_cast<CFStringRef>(make(stringType, text));
}
CFNumberRef makeInteger(std::int64_t value) {
    return static_cast<CFNumberRef>(make(numberType, Number{false, value, 0}));
}
CFNumberRef makeReal(double value) {
    return static_cast<CFNumberRef>(make(numberType, Number{true, 0, value}));
}
CFArrayRef makeArray(const std::vector<CFTypeRef>& items) {
    // Each item is retained first, so the caller keeps its own reference: an integer put in one
    // array has a count of 2 until the array dies.
    for (auto item : items)
        CFRetain(item);
    return static_cast<CFArrayRef>(make(arrayType, Members{{}, items, true}));
}
CFDictionaryRef makeDictionary(const std::vector<std::pair<CFTypeRef, CFTypeRef>>& entries) {
    Members members;
    members.retained = true;
    for (auto [key, value] : entries) {
        // CFRetain returns its argument, so the retained reference is stored in the same step.
        members.keys.push_back(CFRetain(key));
        members.values.push_back(CFRetain(value));
    }
    return static_cast<CFDictionaryRef>(make(dictionaryType, std::move(members)));
}
CFTypeRef makeOther() {
    return make(otherType, std::monostate{});
}
AXUIElementRef makeElement(int pid, int id) {
    return static_cast<AXUIElementRef>(make(axElementType, Element{pid, id, {}}));
}
AXValueRef makePointValue(double x, double y) {
    return static_cast<AXValueRef>(make(axValueType, AXBox{kAXValueTypeCGPoint, x, y}));
}
AXValueRef makeRectValue() {
    return static_cast<AXValueRef>(make(axValueType, AXBox{kAXValueTypeCGRect, 0, 0}));
}

void setAttribute(AXUIElementRef element, const std::string& name, CFTypeRef value) {
    auto& attributes = payload<Element>(element)->attributes;
    // Retaining before releasing the old value means setting the same value again takes its count
    // from 2 to 3 and back to 2, never through 0.
    CFRetain(value);
    if (auto it = attributes.find(name); it != attributes.end()) {
        CFRelease(it->second);
        it->second = value;
    } else {
        attributes.emplace(name, value);
    }
}
void failCopies(std::int32_t error) {
    state().copyError = error;
}
void setElementAtPosition(AXUIElementRef element) {
    // Not retained: the test keeps the element alive, and each lookup retains it for the caller.
    state().elementAtPosition = element;
}
void setWindowList(const std::vector<CFTypeRef>& windows) {
    // The pointers are stored without retaining; every CGWindowListCopyWindowInfo call retains
    // them in the array it makes.
    state().windowList = windows;
}
void setDisplayUUID(CGDirectDisplayID display, const std::string& text) {
    state().uuids[display] = text;
}
int lastTrustPrompt() {
    return state().trustPrompt;
}

} // namespace gridmere::fakecf

using namespace gridmere::fakecf;

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFBooleanRef kCFBooleanTrue = reinterpret_cast<CFBooleanRef>(&trueObject);
const CFBooleanRef kCFBooleanFalse = reinterpret_cast<CFBooleanRef>(&falseObject);
// Only the addresses of these callback structs matter: the Create functions compare pointers to
// decide whether a container retains.
const CFArrayCallBacks kCFTypeArrayCallBacks{};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{};
CFStringRef kAXTrustedCheckOptionPrompt = reinterpret_cast<CFStringRef>(&promptKey);

CFTypeRef CFRetain(CFTypeRef cf) {
    // A retain of an object already at zero is counted as a use after release and still raises the
    // count.
    auto* o = alive(cf);
    if (!o->immortal)
        ++o->count;
    return cf;
}

// The order matters: NULL is a fault, an immortal object is ignored, a count already at zero is an
// over-release, and only the step to zero drops the members.
void CFRelease(CFTypeRef cf) {
    if (!cf) {
        ++state().faults.nullReleases;
        return;
    }
    auto* o = object(cf);
    if (o->immortal)
        return;
    if (o->count <= 0) {
        ++state().faults.overReleases;
        return;
    }
    if (--o->count == 0)
        dropMembers(*o);
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    return alive(cf)->type;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    // Identity comes first, which covers the shared booleans; beyond that only elements (by pid
    // and id) and strings (by text) compare equal.
    if (a == b)
        return true;
    auto* x = alive(a);
    auto* y = alive(b);
    if (x->type != y->type)
        return false;
    if (auto* e = std::get_if<Element>(&x->payload)) {
        auto* f = std::get_if<Element>(&y->payload);
        return e->pid == f->pid && e->id == f->id;
    }
    if (auto* s = std::get_if<std::string>(&x->payload))
        return *s == std::get<std::string>(y->payload);
    return false;
}

CFHashCode CFHash(CFTypeRef cf) {
    auto* o = alive(cf);
    // Agrees with CFEqual: equal elements and equal strings hash alike, and everything else hashes
    // by its address.
    if (auto* e = std::get_if<Element>(&o->payload))
        return static_cast<CFHashCode>(e->pid * 7919 + e->id);
    if (auto* s = std::get_if<std::string>(&o->payload))
        return std::hash<std::string>{}(*s);
    return reinterpret_cast<CFHashCode>(cf);
}

CFTypeID CFBooleanGetTypeID(void) {
    return booleanType;
}
Boolean CFBooleanGetValue(CFBooleanRef b) {
    return std::get<bool>(alive(b)->payload);
}

CFTypeID CFNumberGetTypeID(void) {
    return numberType;
}
Boolean CFNumberIsFloatType(CFNumberRef n) {
    return std::get<Number>(alive(n)->payload).isFloat;
}
// A double is read from either kind; for a 64-bit integer a real is truncated and the call returns
// false, so 1.5 writes 1 and reports false. Other types return false and write nothing.
Boolean CFNumberGetValue(CFNumberRef n, CFNumberType type, void* out) {
    const auto& number = std::get<Number>(alive(n)->payload);
    if (type == kCFNumberDoubleType || type == kCFNumberFloat64Type) {
        const double v = number.isFloat ? number.real : static_cast<double>(number.integer);
        std::memcpy(out, &v, sizeof v);
        return true;
    }
    if (type == kCFNumberSInt64Type) {
        const auto v = number.isFloat ? static_cast<std::int64_t>(number.real) : number.integer;
        std::memcpy(out, &v, sizeof v);
        return !number.isFloat;
    }
    return false;
}
// Any type other than double or Float64 is read as eight bytes of a 64-bit integer, so the caller
// must pass one.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
    if (type == kCFNumberDoubleType || type == kCFNumberFloat64Type) {
        double v = 0;
        std::memcpy(&v, value, sizeof v);
        return makeReal(v);
    }
    std::int64_t v = 0;
    std::memcpy(&v, value, sizeof v);
    return makeInteger(v);
}

CFTypeID CFStringGetTypeID(void) {
    return stringType;
}
CFIndex CFStringGetLength(CFStringRef s) {
    return static_cast<CFIndex>(std::get<std::string>(alive(s)->payload).size());
}
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding) {
    // The length is the byte size of the stored text, so three bytes per unit always leaves room.
    return length * 3;
}
Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex size, CFStringEncoding) {
    const auto& text = std::get<std::string>(alive(s)->payload);
    // The buffer must hold the text and its terminator: "lent" needs a size of 5.
    if (static_cast<CFIndex>(text.size()) + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}
// The encoding and the flag are ignored; the bytes are taken as they are.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const uint8_t* bytes, CFIndex count,
                                    CFStringEncoding, Boolean) {
    return makeString(
        std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
}

CFTypeID CFArrayGetTypeID(void) {
    return arrayType;
}
CFIndex CFArrayGetCount(CFArrayRef a) {
    return static_cast<CFIndex>(std::get<Members>(alive(a)->payload).values.size());
}
const void* CFArrayGetValueAtIndex(CFArrayRef a, CFIndex i) {
    // at() throws std::out_of_range for an index outside the array.
    return std::get<Members>(alive(a)->payload).values.at(static_cast<std::size_t>(i));
}
CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count,
                         const CFArrayCallBacks* callBacks) {
    std::vector<CFTypeRef> items(values, values + count);
    // Only the exact address of kCFTypeArrayCallBacks gives a retaining array; NULL or any other
    // callbacks give one that borrows its items.
    if (callBacks == &kCFTypeArrayCallBacks)
        return makeArray(items);
    return static_cast<CFArrayRef>(make(arrayType, Members{{}, items, false}));
}

CFTypeID CFDictionaryGetTypeID(void) {
    return dictionaryType;
}
CFIndex CFDictionaryGetCount(CFDictionaryRef d) {
    return static_cast<CFIndex>(std::get<Members>(alive(d)->payload).keys.size());
}
// Both buffers must hold CFDictionaryGetCount entries.
void CFDictionaryGetKeysAndValues(CFDictionaryRef d, const void** keys, const void** values) {
    const auto& members = std::get<Members>(alive(d)->payload);
    std::copy(members.keys.begin(), members.keys.end(), keys);
    std::copy(members.values.begin(), members.values.end(), values);
}
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex count, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks*) {
    std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
    for (CFIndex i = 0; i < count; ++i)
        entries.emplace_back(keys[i], values[i]);
    // The key callbacks alone decide whether keys and values are both retained; the value
    // callbacks are ignored.
    if (keyCallBacks == &kCFTypeDictionaryKeyCallBacks)
        return makeDictionary(entries);
    Members members;
    for (auto [key, value] : entries) {
        members.keys.push_back(key);
        members.values.push_back(value);
    }
    return static_cast<CFDictionaryRef>(make(dictionaryType, std::move(members)));
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
    // The UUID object's payload is the text given to setDisplayUUID, copied into a new +1 string.
    return makeString(std::get<std::string>(alive(uuid)->payload));
}
// Each call makes a new +1 UUID object; a display without set text gives nullptr.
CFUUIDRef CGDisplayCreateUUIDFromDisplayID(uint32_t display) {
    auto it = state().uuids.find(display);
    if (it == state().uuids.end())
        return nullptr;
    return static_cast<CFUUIDRef>(make(uuidType, it->second));
}

CFArrayRef CGWindowListCopyWindowInfo(CGWindowListOption, CGWindowID) {
    // A new +1 array each call; releasing it also gives back the references it took on the
    // windows.
    return makeArray(state().windowList);
}

// The value under the prompt key must be a CFBoolean; it is stored as 0 or 1, and the call always
// answers true.
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options) {
    const auto& members = std::get<Members>(alive(options)->payload);
    for (std::size_t i = 0; i < members.keys.size(); ++i)
        if (CFEqual(members.keys[i], kAXTrustedCheckOptionPrompt))
            state().trustPrompt = CFBooleanGetValue(static_cast<CFBooleanRef>(members.values[i]));
    return true;
}
CFTypeID AXUIElementGetTypeID(void) {
    return axElementType;
}
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                      CFTypeRef* value) {
    // The forced failure comes before any lookup, so value is left untouched; an unknown name
    // gives kAXErrorAttributeUnsupported.
    if (state().copyError != kAXErrorSuccess)
        return state().copyError;
    auto& attributes = std::get<Element>(alive(element)->payload).attributes;
    auto it = attributes.find(std::get<std::string>(alive(attribute)->payload));
    if (it == attributes.end())
        return kAXErrorAttributeUnsupported;
    *value = CFRetain(it->second);
    return kAXErrorSuccess;
}
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                     CFTypeRef value) {
    setAttribute(element, std::get<std::string>(alive(attribute)->payload), value);
    return kAXErrorSuccess;
}
AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action) {
    // Only checks that both references are still alive; nothing is performed.
    alive(element);
    alive(action);
    return kAXErrorSuccess;
}
AXError AXUIElementCopyElementAtPosition(AXUIElementRef application, float, float,
                                         AXUIElementRef* element) {
    alive(application);
    // The element is handed out retained, a +1 the caller must release.
    if (!state().elementAtPosition)
        return kAXErrorNoValue;
    *element = static_cast<AXUIElementRef>(CFRetain(state().elementAtPosition));
    return kAXErrorSuccess;
}
CFTypeID AXValueGetTypeID(void) {
    return axValueType;
}
AXValueRef AXValueCreate(AXValueType type, const void* value) {
    // Two doubles are read whatever the type, so value must point to at least that many; a point
    // fits exactly.
    double pair[2] = {0, 0};
    std::memcpy(pair, value, sizeof pair);
    return static_cast<AXValueRef>(make(axValueType, AXBox{type, pair[0], pair[1]}));
}
AXValueType AXValueGetType(AXValueRef value) {
    return std::get<AXBox>(alive(value)->payload).type;
}
Boolean AXValueGetValue(AXValueRef value, AXValueType type, void* out) {
    const auto& box = std::get<AXBox>(alive(value)->payload);
    // A type other than the one stored returns false and writes nothing; on a match, two doubles
    // are written.
    if (box.type != type)
        return false;
    const double pair[2] = {box.a, box.b};
    std::memcpy(out, pair, sizeof pair);
    return true;
}

} // extern "C"

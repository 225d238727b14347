/*
 * Converts between CoreFoundation values and PlistValue in both directions. Reading goes through
 * plistFromCF, which picks a branch by CFGetTypeID and recurses into arrays and dictionaries with
 * a shrinking depth budget. It uses stringFromCF for strings and dictionary keys and numberFromCF
 * for numbers. Writing goes through cfFromPlist, which builds each member as a +1 CFRef, collects
 * them in a Members vector and passes their raw pointers to the container's Create call. The
 * container retains what it keeps, and the vector drops its own references when it leaves scope.
 * No state is shared between calls.
 */
#include "macos/CFValues.hpp"

#include <cstdint>
#include <limits>
#include <vector>

namespace gridmere::macos {

// A null reference or any non-string type yields none, so callers may pass an arbitrary CFTypeRef,
// such as a dictionary key.
std::optional<std::string> stringFromCF(CFTypeRef value) {
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return std::nullopt;
    const auto string = cfCast<CFStringRef>(value);
    const CFIndex length = CFStringGetLength(string);
    // The capacity is the largest number of UTF-8 bytes that `length` UTF-16 units could need, not
    // the exact size, so the buffer may be larger than the text.
    const CFIndex capacity = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8);
    // The bound is CoreFoundation's answer; a negative or absurd one (kCFNotFound on overflow)
    // is no text rather than a huge allocation.
    if (length < 0 || capacity < 0 || capacity > std::numeric_limits<std::int32_t>::max() - 1)
        return std::nullopt;
    // One extra byte holds the terminating NUL that CFStringGetCString writes, which is why the
    // size passed on the next line is also capacity + 1.
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1);
    if (!CFStringGetCString(string, buffer.data(), capacity + 1, kCFStringEncodingUTF8))
        return std::nullopt;
    // The std::string is read up to the first NUL, so a CFString holding a U+0000 character comes
    // back cut short at that point.
    return std::string(buffer.data());
}

CFRef<CFStringRef> cfString(std::string_view text) {
    // A length beyond CFIndex's range cannot be passed to CoreFoundation, so the result is an
    // empty reference instead of a wrapped length.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<CFIndex>::max()))
        return {};
    // Create returns a +1 reference, so it is adopted and not retained; the final false means the
    // bytes carry no byte-order mark. Bytes that are not valid UTF-8 make the call return null.
    return CFRef<CFStringRef>::adopt(CFStringCreateWithBytes(
        kCFAllocatorDefault, reinterpret_cast<const std::uint8_t*>(text.data()),
        static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
}

namespace {

std::optional<PlistValue> numberFromCF(CFNumberRef number) {
    // Float-typed numbers are read as double and all others as a signed 64-bit integer, so a
    // CFNumber never becomes a bool.
    if (CFNumberIsFloatType(number)) {
        double real = 0;
        if (!CFNumberGetValue(number, kCFNumberDoubleType, &real))
            return std::nullopt;
        return PlistValue(real);
    }
    // CFNumberGetValue answers false when the value does not fit the type asked for (an
    // unsigned 64-bit number past the signed range); such a number is no value here.
    std::int64_t integer = 0;
    if (!CFNumberGetValue(number, kCFNumberSInt64Type, &integer))
        return std::nullopt;
    return PlistValue(integer);
}

} // namespace

// Each level passes maxDepth - 1 to its children, and a negative budget yields none. For example,
// an array reached with budget 0 still converts, but every child gets -1 and is dropped, so the
// array comes out empty. Scalars convert at budget 0.
std::optional<PlistValue> plistFromCF(CFTypeRef value, int maxDepth) {
    if (!value || maxDepth < 0)
        return std::nullopt;
    const CFTypeID type = CFGetTypeID(value);
    if (type == CFBooleanGetTypeID())
        return PlistValue(static_cast<bool>(CFBooleanGetValue(cfCast<CFBooleanRef>(value))));
    if (type == CFNumberGetTypeID())
        return numberFromCF(cfCast<CFNumberRef>(value));
    if (type == CFStringGetTypeID()) {
        auto text = stringFromCF(value);
        // A string that fails UTF-8 conversion is treated as no value, so the array or dictionary
        // holding it simply leaves it out.
        return text ? std::optional<PlistValue>(PlistValue(std::move(*text))) : std::nullopt;
    }
    if (type == CFArrayGetTypeID()) {
        const auto array = cfCast<CFArrayRef>(value);
        const CFIndex count = CFArrayGetCount(array);
        PlistValue::Array items;
        // The reserve is skipped for a count of zero and never casts a negative count to size_t.
        if (count > 0)
            items.reserve(static_cast<std::size_t>(count));
        // Elements that convert to none are skipped, so indices shift. For example, [1, a CFData,
        // 2] becomes [1, 2], since data has no branch here.
        for (CFIndex i = 0; i < count; ++i)
            if (auto item = plistFromCF(CFArrayGetValueAtIndex(array, i), maxDepth - 1))
                items.push_back(std::move(*item));
        return PlistValue(std::move(items));
    }
    if (type == CFDictionaryGetTypeID()) {
        const auto dictionary = cfCast<CFDictionaryRef>(value);
        const CFIndex count = CFDictionaryGetCount(dictionary);
        PlistValue::Dictionary entries;
        if (count > 0) {
            // Both vectors are sized to the count, and CFDictionaryGetKeysAndValues fills them in
            // matching order, so keys[i] pairs with values[i].
            std::vector<const void*> keys(static_cast<std::size_t>(count));
            std::vector<const void*> values(static_cast<std::size_t>(count));
            CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
            entries.reserve(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // A key that is not a CFString gives none, and the whole entry is skipped before
                // its value is converted.
                auto key = stringFromCF(keys[i]);
                if (!key)
                    continue;
                if (auto entry = plistFromCF(values[i], maxDepth - 1))
                    entries[*key] = std::move(*entry);
            }
        }
        return PlistValue(std::move(entries));
    }
    // Any other CoreFoundation type, such as data, dates or null, gives none.
    return std::nullopt;
}

namespace {

// The +1 references of a container's members, released together once the container (which
// retains what it keeps) has been made.
using Members = std::vector<CFRef<CFTypeRef>>;

// The pointers are borrowed from `members` and stay valid only while that vector is alive. This is
// why the callers keep their Members until the Create call returns.
std::vector<const void*> refsOf(const Members& members) {
    std::vector<const void*> refs;
    refs.reserve(members.size());
    for (const auto& member : members)
        refs.push_back(member.get());
    return refs;
}

} // namespace

CFRef<CFTypeRef> cfFromPlist(const PlistValue& value) {
    if (auto b = value.asBool())
        return CFRef<CFTypeRef>::retain(*b ? kCFBooleanTrue : kCFBooleanFalse);
    // &*i points into the optional, which lives until the end of this statement, so CFNumberCreate
    // reads a live value.
    if (auto i = value.asInteger())
        return CFRef<CFTypeRef>::adopt(
            CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &*i));
    if (value.isReal()) {
        // isReal has already been checked, so asNumber is dereferenced without a further test.
        const double real = *value.asNumber();
        return CFRef<CFTypeRef>::adopt(
            CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &real));
    }
    if (const auto* text = value.asString()) {
        auto string = cfString(*text);
        // Releasing the CFStringRef and adopting it as a CFTypeRef changes only the wrapper's type
        // and moves the single +1 without an extra retain/release pair.
        return CFRef<CFTypeRef>::adopt(string.release());
    }
    if (const auto* array = value.asArray()) {
        Members items;
        // Members whose conversion yields an empty reference are left out, so the CFArray can be
        // shorter than the source array.
        for (const auto& item : *array)
            if (auto ref = cfFromPlist(item))
                items.push_back(std::move(ref));
        auto refs = refsOf(items);
        return CFRef<CFTypeRef>::adopt(CFArrayCreate(kCFAllocatorDefault, refs.data(),
                                                     static_cast<CFIndex>(refs.size()),
                                                     &kCFTypeArrayCallBacks));
    }
    if (const auto* dictionary = value.asDictionary()) {
        Members keys;
        Members values;
        for (const auto& [key, entry] : *dictionary) {
            auto keyRef = cfString(key);
            auto entryRef = cfFromPlist(entry);
            // An entry is dropped whole when either its key or its value fails, which keeps `keys`
            // and `values` the same length and paired by index.
            if (!keyRef || !entryRef)
                continue;
            keys.push_back(CFRef<CFTypeRef>::adopt(keyRef.release()));
            values.push_back(std::move(entryRef));
        }
        auto keyRefs = refsOf(keys);
        auto valueRefs = refsOf(values);
        return CFRef<CFTypeRef>::adopt(
            CFDictionaryCreate(kCFAllocatorDefault, keyRefs.data(), valueRefs.data(),
                               static_cast<CFIndex>(keyRefs.size()), &kCFTypeDictionaryKeyCallBacks,
                               &kCFTypeDictionaryValueCallBacks));
    }
    // A value of none of the kinds above gives an empty reference.
    return {};
}

} // namespace gridmere::macos

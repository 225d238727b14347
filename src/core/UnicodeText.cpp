#include "core/UnicodeText.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utf8proc.h>

namespace gridmere {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::optional<std::string> decompose(std::string_view text) {
    utf8proc_uint8_t* mapped = nullptr;
    // The explicit length keeps embedded NUL characters part of the text.
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
    if (length < 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

} // namespace

std::string validUTF8(std::string_view text) {
    if (isAscii(text))
        return std::string(text);
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    std::string clean;
    clean.reserve(text.size());
    for (utf8proc_ssize_t at = 0; at < size;) {
        utf8proc_int32_t codePoint = 0;
        // Rejects stray continuation bytes, truncated and overlong sequences, surrogates
        // and code points above U+10FFFF.
        const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &codePoint);
        if (length > 0) {
            clean.append(
                text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)));
            at += length;
        } else {
            clean.append(replacement);
            ++at;
        }
    }
    return clean;
}

std::string canonicalForm(std::string_view text) {
    // ASCII has no decompositions; most titles take this path and allocate nothing extra.
    if (isAscii(text))
        return std::string(text);
    return decompose(text).value_or(std::string(text));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    // Two different ASCII strings cannot be equivalent; this spares the decomposition for
    // nearly every comparison that enumeration makes.
    if (isAscii(a) && isAscii(b))
        return false;
    return canonicalForm(a) == canonicalForm(b);
}

} // namespace gridmere

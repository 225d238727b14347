#pragma once

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gridmere {

// The virtual key code (kVK_*, Carbon's Events.h) of a key named as Gridmere's settings and
// scripts name keys: "escape", "return", "tab", "space", "left", "right", "up", "down",
// "f1" to "f12", or one character of the ANSI keyboard ("z", "2", "["), either case. Key
// codes name physical keys; these are the keys' places on an ANSI keyboard. None for any
// other name.
inline std::optional<std::uint16_t> virtualKeyCode(std::string_view name) {
    struct Named {
        std::string_view name;
        std::uint16_t code;
    };
    static constexpr Named named[] = {
        {"return", 36}, {"tab", 48},   {"space", 49}, {" ", 49},   {"escape", 53}, {"left", 123},
        {"right", 124}, {"down", 125}, {"up", 126},   {"f1", 122}, {"f2", 120},    {"f3", 99},
        {"f4", 118},    {"f5", 96},    {"f6", 97},    {"f7", 98},  {"f8", 100},    {"f9", 101},
        {"f10", 109},   {"f11", 103},  {"f12", 111},
    };
    for (const auto& key : named)
        if (key.name == name)
            return key.code;
    // The ANSI layout's codes, in code order from 0: the character whose key has that code.
    // "\001" stands for codes with no character here (the ISO key, Return).
    static constexpr std::string_view byCode =
        "asdfhgzxcv\001bqweryt123465=97-80]ou[ip\001lj'k;\\,/nm.";
    if (name.size() == 1 && name[0] != '\001') {
        const auto at =
            byCode.find(static_cast<char>(std::tolower(static_cast<unsigned char>(name[0]))));
        if (at != std::string_view::npos)
            return static_cast<std::uint16_t>(at);
    }
    return std::nullopt;
}

} // namespace gridmere

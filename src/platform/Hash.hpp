#pragma once

#include <cstddef>
#include <functional>

namespace gridmere {

// Boost-style hash mixing; value records hash their fields in declaration order with it.
inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename... Ts> std::size_t hashAll(const Ts&... values) {
    std::size_t seed = 0;
    (hashCombine(seed, std::hash<Ts>{}(values)), ...);
    return seed;
}

} // namespace gridmere

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace gridmere {

// Boost-style hash mixing; value records hash their fields in declaration order with it.
inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// splitmix64's finaliser: every input bit reaches every output bit. For digests that must
// tell long sequences apart (window states, window lists), where hashCombine's weak mixing
// would let changes cancel out.
inline std::uint64_t mix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

template <typename... Ts> std::size_t hashAll(const Ts&... values) {
    std::size_t seed = 0;
    (hashCombine(seed, std::hash<Ts>{}(values)), ...);
    return seed;
}

} // namespace gridmere

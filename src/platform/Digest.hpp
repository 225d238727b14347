#pragma once

#include "platform/Hash.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace gridmere {

// A sequence of values digested with mix64 so that equal sequences, and only those in all
// likelihood, give equal digests: the window list's fingerprint and the window-state hash.
// Lengths go in before text so that no two sequences of strings feed the same bytes.
class Digest {
public:
    void feed(std::uint64_t value) { state_ = mix64(state_ ^ value); }
    // Exact bits (adding 0 makes -0 and +0 alike), so that any change at all counts.
    void feed(double value) { feed(std::bit_cast<std::uint64_t>(value + 0.0)); }
    void feed(std::string_view text) {
        feed(static_cast<std::uint64_t>(text.size()));
        for (std::size_t i = 0; i < text.size(); i += sizeof(std::uint64_t)) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, text.data() + i, std::min(sizeof chunk, text.size() - i));
            feed(chunk);
        }
    }
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0;
};

} // namespace gridmere

// libFuzzer target for the profiles file reader: the file is outside input (a user, a
// sync tool or a crash can leave anything there), and the store reads it at start-up.
#include "display/ProfileStore.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = gridmere::ProfileStore::decode(text);
    if (!decoded.profiles)
        return 0;
    // Whatever the reader accepts, the writer must put in a form that reads back the same.
    auto encoded = gridmere::ProfileStore::encode(*decoded.profiles);
    if (!encoded)
        std::abort();
    auto again = gridmere::ProfileStore::decode(*encoded);
    if (!again.profiles || *again.profiles != *decoded.profiles)
        std::abort();
    if (gridmere::ProfileStore::encode(*again.profiles) != encoded)
        std::abort();
    return 0;
}

#include "core/JsonText.hpp"

namespace gridmere {

ParsedJson parseJsonText(std::string_view text) {
    // The reader takes a NUL byte for the end of the input and would report success for
    // the value before it, silently dropping whatever follows. JSON has no raw NUL
    // anywhere (inside a string it must be written \u0000), so any NUL makes the file
    // unreadable.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return {std::nullopt,
                std::string("not JSON: a NUL byte at offset ").append(std::to_string(nul))};
    try {
        return {nlohmann::json::parse(text.begin(), text.end()), {}};
    } catch (const nlohmann::json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 3: ..." without
        // the library's own tag.
        std::string_view what = e.what();
        if (const auto tag = what.find("] "); tag != std::string_view::npos)
            what.remove_prefix(tag + 2);
        return {std::nullopt, std::string("not JSON: ").append(what)};
    }
}

} // namespace gridmere

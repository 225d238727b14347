#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace gridmere {

struct ParsedJson {
    std::optional<nlohmann::json> json; // none: the text is not JSON
    std::string error;                  // why, when none ("not JSON: ...")
};

// The whole text as one JSON value, or why not. Gridmere's files are the whole text or
// nothing: a NUL byte anywhere makes the text unreadable.
ParsedJson parseJsonText(std::string_view text);

} // namespace gridmere

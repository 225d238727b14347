#pragma once

#include <nlohmann/json.hpp>

namespace gridmere::sim {

class Runner;

// The state of the desktop and of Gridmere as the scenario format's dump describes it.
// Members of features that are not built are absent.
nlohmann::ordered_json dumpState(Runner& runner);

} // namespace gridmere::sim

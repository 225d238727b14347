#pragma once

#include "platform/PropertyList.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace gridmere::sim {

class Runner;

// The state of the desktop and of Gridmere as the scenario format's dump describes it.
// Members of features that are not built are absent.
nlohmann::ordered_json dumpState(Runner& runner);

// Preference values as JSON (Booleans, numbers, strings, arrays, dictionaries).
nlohmann::ordered_json preferencesJson(const std::map<std::string, PlistValue>& values);

} // namespace gridmere::sim

#pragma once

#include "platform/PropertyList.hpp"
#include "sim/CallCounter.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace gridmere::scenario {

using sim::CallCounter;

class Runner;

// The state of the desktop and of Gridmere as the scenario format's dump describes it.
// Members of features that are not built are absent.
nlohmann::ordered_json dumpState(Runner& runner);

// The calls Gridmere made to each port of the simulated desktop since start, by the name
// the dump gives the port ("accessibility", "windowList", ...), every port listed.
std::map<std::string, std::uint64_t> portCalls(const CallCounter& counter);

// Preference values as JSON (Booleans, numbers, strings, arrays, dictionaries).
nlohmann::ordered_json preferencesJson(const std::map<std::string, PlistValue>& values);

} // namespace gridmere::scenario

#pragma once

#include "platform/Preferences.hpp"
#include "sim/CallCounter.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace gridmere::sim {

// The user's defaults, kept in memory for the length of a run. The product reaches them
// only through the Preferences port (counted as "Preferences.<operation>"); the scenario's
// `pref` command and tests use set and get, which are not counted, so a count states
// what the product itself asked for.
class SimPreferences final : public Preferences {
public:
    explicit SimPreferences(CallCounter& counter) : counter_(counter) {}

    // Preferences
    std::optional<PlistValue> object(const std::string& key) override;
    void setBool(const std::string& key, bool value) override;
    void setObject(const std::string& key, const PlistValue& value) override;

    void set(const std::string& key, PlistValue value);
    std::optional<PlistValue> get(const std::string& key) const;
    void remove(const std::string& key);
    // Every stored value (not counted).
    std::map<std::string, PlistValue> all() const;

private:
    CallCounter& counter_;
    // The real defaults may be read from any thread.
    mutable std::mutex mutex_;
    std::map<std::string, PlistValue> values_;
};

} // namespace gridmere::sim

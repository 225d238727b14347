/*
 * The port's counted calls log their operation on the counter and then go through the uncounted
 * set and get, so each call is counted once; every access to the map holds the mutex.
 */
#include "sim/SimPreferences.hpp"

#include <utility>

namespace gridmere::sim {

std::optional<PlistValue> SimPreferences::object(const std::string& key) {
    counter_.count("Preferences.object");
    return get(key);
}

void SimPreferences::setBool(const std::string& key, bool value) {
    counter_.count("Preferences.setBool");
    set(key, PlistValue(value));
}

void SimPreferences::setObject(const std::string& key, const PlistValue& value) {
    counter_.count("Preferences.setObject");
    set(key, value);
}

void SimPreferences::set(const std::string& key, PlistValue value) {
    std::lock_guard lock(mutex_);
    // A key already present gets the new value in place of the old one.
    values_.insert_or_assign(key, std::move(value));
}

std::optional<PlistValue> SimPreferences::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // An unknown key yields no value rather than a default.
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void SimPreferences::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

std::map<std::string, PlistValue> SimPreferences::all() const {
    std::lock_guard lock(mutex_);
    // Returned by value, so callers can go through the map without holding the lock.
    return values_;
}

} // namespace gridmere::sim

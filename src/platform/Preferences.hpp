#pragma once

#include "platform/PropertyList.hpp"

#include <optional>
#include <string>

namespace gridmere {

// The user's standard defaults (NSUserDefaults standardUserDefaults).
class Preferences {
public:
    virtual ~Preferences() = default;

    // objectForKey: whatever is stored, of whatever type.
    virtual std::optional<PlistValue> object(const std::string& key) = 0;
    // setBool:forKey: / setObject:forKey:.
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setObject(const std::string& key, const PlistValue& value) = 0;
};

} // namespace gridmere

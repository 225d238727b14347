#pragma once

#include <string>
#include <string_view>

namespace gridmere {

enum class LogLevel { debug, info, defaultLevel, error, fault };

// The two diagnostic outlets: NSLog, and the unified system log (os_log with a
// subsystem and a category).
class Log {
public:
    virtual ~Log() = default;

    virtual void nslog(std::string_view message) = 0;
    virtual void unified(std::string_view subsystem, std::string_view category, LogLevel level,
                         std::string_view message) = 0;
};

} // namespace gridmere

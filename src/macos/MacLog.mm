// The Log port: NSLog and the unified log. Dynamic text in the unified log is written with
// %{public}: without it the log shows "<private>" in place of every message.

#import "macos/Cocoa.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

#include <map>

namespace gridmere::macos {

struct MacLog::State {
    std::mutex mutex;
    // os_log_create per subsystem and category, once: the logs live for the process.
    std::map<std::pair<std::string, std::string>, os_log_t> logs;
};

MacLog::MacLog() : state_(std::make_unique<State>()) {}
MacLog::~MacLog() = default;

void MacLog::nslog(std::string_view message) {
    NSLog(@"%@", nsString(message));
}

namespace {

os_log_type_t logType(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return OS_LOG_TYPE_DEBUG;
    case LogLevel::info:
        return OS_LOG_TYPE_INFO;
    case LogLevel::defaultLevel:
        return OS_LOG_TYPE_DEFAULT;
    case LogLevel::error:
        return OS_LOG_TYPE_ERROR;
    case LogLevel::fault:
        return OS_LOG_TYPE_FAULT;
    }
    return OS_LOG_TYPE_DEFAULT;
}

} // namespace

void MacLog::unified(std::string_view subsystem, std::string_view category, LogLevel level,
                     std::string_view message) {
    os_log_t log = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        auto key = std::make_pair(std::string(subsystem), std::string(category));
        auto it = state_->logs.find(key);
        if (it == state_->logs.end())
            it = state_->logs.emplace(key, os_log_create(key.first.c_str(), key.second.c_str()))
                     .first;
        log = it->second;
    }
    const std::string text(message);
    os_log_with_type(log, logType(level), "%{public}s", text.c_str());
}

} // namespace gridmere::macos

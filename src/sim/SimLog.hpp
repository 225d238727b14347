#pragma once

#include "platform/Log.hpp"
#include "sim/CallCounter.hpp"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gridmere::sim {

enum class LogKind { nslog, unified };

struct LogRecord {
    double time = 0; // virtual uptime when the line was written
    LogKind kind = LogKind::nslog;
    std::string subsystem; // empty for NSLog lines
    std::string category;  // empty for NSLog lines
    LogLevel level = LogLevel::defaultLevel;
    std::string message;

    friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// Both log outlets, captured in memory in the order written, so tests and scenarios can
// check what the product said and when. Calls are counted as "Log.nslog" and
// "Log.unified".
class SimLog final : public Log {
public:
    using Clock = std::function<double()>;
    using Sink = std::function<void(const std::string&)>;

    SimLog(CallCounter& counter, Clock clock);

    // Log
    void nslog(std::string_view message) override;
    void unified(std::string_view subsystem, std::string_view category, LogLevel level,
                 std::string_view message) override;

    // Receives each line, formatted, as it is written (the command line's --verbose).
    void setSink(Sink sink);

    std::vector<LogRecord> records() const;
    // The messages, in order.
    std::vector<std::string> lines() const;
    // How many messages contain text.
    std::size_t count(std::string_view text) const;

    // NSLog lines as the message; unified lines as "[subsystem:category] message".
    static std::string format(const LogRecord& record);

private:
    void write(LogRecord record);

    CallCounter& counter_;
    Clock clock_;
    // The product logs on the main thread, but a background job may log too.
    mutable std::mutex mutex_;
    Sink sink_;
    std::vector<LogRecord> records_;
};

} // namespace gridmere::sim

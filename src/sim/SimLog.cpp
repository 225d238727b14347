/*
 * Captures each log call as a LogRecord stamped with the clock's time, or 0 without a clock,
 * appends it under a mutex and then passes its formatted line to the optional sink. Readers copy
 * or scan the records under the same mutex, so they see whole records in the order written.
 */
#include "sim/SimLog.hpp"

#include <utility>

namespace gridmere::sim {

SimLog::SimLog(CallCounter& counter, Clock clock) : counter_(counter), clock_(std::move(clock)) {}

void SimLog::nslog(std::string_view message) {
    counter_.count("Log.nslog");
    write({clock_ ? clock_() : 0.0,
           LogKind::nslog,
           {},
           {},
           LogLevel::defaultLevel,
           std::string(message)});
}

void SimLog::unified(std::string_view subsystem, std::string_view category, LogLevel level,
                     std::string_view message) {
    counter_.count("Log.unified");
    write({clock_ ? clock_() : 0.0, LogKind::unified, std::string(subsystem), std::string(category),
           level, std::string(message)});
}

void SimLog::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// The record is stored and the sink copied together under the lock, so a setSink during a write
// cannot race with the call.
void SimLog::write(LogRecord record) {
    Sink sink;
    {
        std::lock_guard lock(mutex_);
        records_.push_back(record);
        sink = sink_;
    }
    // Outside the lock: a sink that logs (or reads the log) must not deadlock.
    if (sink)
        sink(format(record));
}

std::vector<LogRecord> SimLog::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> SimLog::lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(records_.size());
    for (const auto& r : records_)
        out.push_back(r.message);
    return out;
}

// A plain substring match; empty text counts every record.
std::size_t SimLog::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& r : records_)
        if (r.message.find(text) != std::string::npos)
            ++n;
    return n;
}

// Time and level never appear in the formatted line.
std::string SimLog::format(const LogRecord& record) {
    if (record.kind == LogKind::nslog)
        return record.message;
    return "[" + record.subsystem + ":" + record.category + "] " + record.message;
}

} // namespace gridmere::sim

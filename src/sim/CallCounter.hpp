#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace gridmere::sim {

// Counts every port call by operation name ("Accessibility.copyAttributeValue",
// "WindowList.copyWindowInfo", ...), so tests and benchmarks can state costs.
class CallCounter {
public:
    // Called on every port call: the name is copied only the first time it is counted.
    void count(std::string_view operation) {
        std::lock_guard lock(mutex_);
        auto it = counts_.find(operation);
        if (it == counts_.end())
            it = counts_.emplace(std::string(operation), 0).first;
        ++it->second;
    }
    std::uint64_t get(std::string_view operation) const {
        std::lock_guard lock(mutex_);
        auto it = counts_.find(operation);
        return it == counts_.end() ? 0 : it->second;
    }
    // The sum over every operation whose name starts with prefix ("Accessibility.").
    std::uint64_t total(std::string_view prefix = {}) const {
        std::lock_guard lock(mutex_);
        std::uint64_t sum = 0;
        for (const auto& [name, n] : counts_)
            if (std::string_view(name).starts_with(prefix))
                sum += n;
        return sum;
    }
    std::map<std::string, std::uint64_t> snapshot() const {
        std::lock_guard lock(mutex_);
        return {counts_.begin(), counts_.end()};
    }
    void reset() {
        std::lock_guard lock(mutex_);
        counts_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::uint64_t, std::less<>> counts_;
};

} // namespace gridmere::sim

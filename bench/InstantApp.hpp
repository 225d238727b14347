#pragma once

#include "sim/World.hpp"

#include <string>
#include <utility>

namespace gridmere::sim {

// The benchmarks measure CPU time and call counts, so their applications answer at once:
// a healthy application's answer times are virtual and would only shift the hover
// monitor's throttle and the capture ticks, not what the CPU does.
inline SimApp instantApp(std::string name) {
    SimApp app = World::makeApp(std::move(name));
    app.latency = AnswerTimes::fixed(0);
    return app;
}

} // namespace gridmere::sim

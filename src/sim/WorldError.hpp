#pragma once

#include <stdexcept>

namespace gridmere::sim {

// A scripted action that cannot be done as asked (unknown display, window or process,
// a window number or process id already in use). The scenario runner reports the message.
class WorldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace gridmere::sim

#pragma once

#include "platform/Registration.hpp"

#include <functional>
#include <memory>
#include <utility>

namespace gridmere::sim {

// Hands out a port's registrations. Their undo runs only while the port lives, so a
// service may hold a handle past the desktop it came from: dropping it then does nothing.
class PortLifetime {
public:
    Registration registration(std::function<void()> undo) const {
        return Registration([alive = std::weak_ptr<const int>(alive_), undo = std::move(undo)] {
            if (alive.lock())
                undo();
        });
    }

private:
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

} // namespace gridmere::sim

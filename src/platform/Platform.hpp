#pragma once

#include "platform/Ports.hpp"

namespace gridmere {

// The operating-system services the product uses, handed to each service at construction:
// one reference per row of GRIDMERE_PORTS, named as the row names it.
struct Platform {
#define GRIDMERE_PLATFORM_MEMBER(Type, member) Type& member;
    GRIDMERE_PORTS(GRIDMERE_PLATFORM_MEMBER)
#undef GRIDMERE_PLATFORM_MEMBER
};

} // namespace gridmere

#pragma once

namespace gridmere {

// The privacy permissions other than Accessibility (whose check lives with the
// accessibility interface): Input Monitoring and Screen Recording.
class Permissions {
public:
    virtual ~Permissions() = default;

    // CGPreflightListenEventAccess / CGRequestListenEventAccess.
    virtual bool preflightListenEventAccess() = 0;
    virtual bool requestListenEventAccess() = 0;
    // CGPreflightScreenCaptureAccess / CGRequestScreenCaptureAccess.
    virtual bool preflightScreenCaptureAccess() = 0;
    virtual bool requestScreenCaptureAccess() = 0;
};

} // namespace gridmere

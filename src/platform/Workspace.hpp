#pragma once

#include "platform/Images.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace gridmere {

struct RunningApplication {
    std::int32_t pid = 0;
    std::string localizedName;
    std::optional<std::string> bundleIdentifier;
    bool hidden = false;
    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// NSWorkspace, NSRunningApplication and NSProcessInfo.
class Workspace {
public:
    virtual ~Workspace() = default;

    // NSRunningApplication runningApplicationWithProcessIdentifier:.
    virtual std::optional<RunningApplication> runningApplication(std::int32_t pid) = 0;
    // NSProcessInfo processIdentifier / getpid: this process.
    virtual std::int32_t ownProcessId() = 0;
    // NSBundle mainBundle bundleIdentifier: this application's reverse-DNS identifier.
    virtual std::string ownBundleIdentifier() = 0;
    // NSWorkspace openURL:: hands the URL to the application that opens it (for example
    // a system-settings deep link). False when nothing could open it.
    virtual bool openURL(const std::string& url) = 0;

    // NSRunningApplication runningApplicationWithProcessIdentifier: then icon: the icon of
    // the application running as `pid`; null when no application runs as it.
    virtual ImageRef applicationIcon(std::int32_t pid) = 0;
    // NSWorkspace iconForContentType: with the application-bundle type: the icon the
    // system shows for an application it knows nothing about.
    virtual ImageRef genericApplicationIcon() = 0;
};

} // namespace gridmere

#pragma once

#include "platform/Accessibility.hpp"
#include "sim/CallCounter.hpp"
#include "sim/SimRunLoop.hpp"
#include "sim/World.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gridmere::sim {

// What a simulated element denotes. Window parts are named by their window's number.
// The menu bar, the Dock and the desktop belong to the system's own processes and are
// named by their display.
enum class ElementKind {
    systemWide,
    application,
    window,
    titleBar,
    group,
    button,
    content,
    menuBar,
    dock,
    desktop
};

// An element reference into the simulated accessibility tree. Equality and hash follow
// what the element denotes, so two references obtained separately to one window are
// equal and hash alike. The messaging timeout belongs to the reference, as it does on
// the system.
class SimElement final : public AXElementHandle {
public:
    SimElement(ElementKind kind, std::int32_t pid, std::uint32_t window = 0,
               titlebar::Button button = titlebar::Button::close, int level = 0,
               std::uint32_t generation = 0)
        : kind_(kind), pid_(pid), window_(window), button_(button), level_(level),
          generation_(generation) {}

    ElementKind kind() const { return kind_; }
    std::int32_t pid() const { return pid_; }
    std::uint32_t window() const { return window_; }
    titlebar::Button button() const { return button_; }
    int level() const { return level_; } // of a group between the title bar and buttons
    // Of the green button: which of the window's successive green buttons it is.
    std::uint32_t generation() const { return generation_; }
    // Of the menu bar, Dock and desktop: their display.
    DisplayID display() const { return window_; }

    bool equals(const AXElementHandle& other) const override;
    std::size_t hash() const override;

    // The messaging timeout is the reference's own state, not part of its identity.
    std::optional<double> timeout() const { return timeout_; }
    void setTimeout(std::optional<double> seconds) const { timeout_ = seconds; }

private:
    ElementKind kind_;
    std::int32_t pid_;
    std::uint32_t window_;
    titlebar::Button button_;
    int level_;
    std::uint32_t generation_;
    mutable std::optional<double> timeout_;
};

// One attribute read or write as the product made it, for tests that check what was
// asked in which order.
struct AXAttributeCall {
    enum class Kind { read, write };
    Kind kind = Kind::read;
    ElementKind element = ElementKind::window;
    std::int32_t pid = 0;
    std::uint32_t window = 0; // for windows and their parts
    std::string attribute;
    std::optional<AXAttributeValue> written; // the value of a write
};

// The accessibility interface over the world. Every call is counted as
// "Accessibility.<operation>". An unresponsive application makes a call wait for the
// element's messaging timeout (else the process-wide default set on the system-wide
// element, else 6 seconds) — the virtual clock moves by that much — and fail.
class SimAccessibility final : public Accessibility {
public:
    static constexpr double systemDefaultTimeout = 6.0;

    SimAccessibility(World& world, CallCounter& counter, SimRunLoop& runLoop)
        : world_(world), counter_(counter), runLoop_(runLoop) {}

    bool isProcessTrustedWithOptions(bool prompt) override;
    bool isProcessTrusted() override;
    AXElement createApplication(std::int32_t pid) override;
    AXElement createSystemWide() override;
    AXError setMessagingTimeout(const AXElement& element, float seconds) override;
    AXCopyResult copyAttributeValue(const AXElement& element, std::string_view attribute) override;
    AXError setAttributeValue(const AXElement& element, std::string_view attribute,
                              const AXAttributeValue& value) override;
    AXElementAtResult copyElementAtPosition(const AXElement& systemWide, float x, float y) override;
    AXPidResult getPid(const AXElement& element) override;
    AXError performAction(const AXElement& element, std::string_view action) override;

    // The simulated element behind a reference, or null for a foreign one.
    static const SimElement* describe(const AXElement& element);
    // A reference to a window or one of its parts, as the tree would hand it out.
    static AXElement windowElement(const SimWindow& window);
    static AXElement partElement(const SimWindow& window, ElementKind kind,
                                 titlebar::Button button = titlebar::Button::close, int level = 0);
    // The menu bar, Dock or desktop element of a display.
    static AXElement systemElement(const SystemHit& hit);

    // The process-wide default timeout, if one was set through the system-wide element.
    std::optional<double> defaultTimeout() const { return defaultTimeout_; }

    // Every attribute read and write so far, in order (kept while `journal` is on).
    void setJournal(bool on) { journalOn_ = on; }
    const std::vector<AXAttributeCall>& journal() const { return journal_; }
    void clearJournal() { journal_.clear(); }

private:
    struct Target {
        AXError error = AXError::success;
        SimApp* app = nullptr;
        SimWindow* window = nullptr;
    };
    // Finds what the element denotes; waits out an unresponsive application, and spends
    // a slow application's latency (or the timeout, when that is shorter: `late` then
    // tells how much longer the application takes to carry the call out).
    Target resolve(const SimElement& element, double* late = nullptr);
    double timeoutOf(const SimElement& element) const;
    AXError waitForTimeout(const SimElement& element);
    AXError write(const SimElement& element, const Target& target, std::string_view attribute,
                  const AXAttributeValue& value);
    AXError act(const SimElement& element, const Target& target, std::string_view action);
    // Carries out a call that timed out, once the application gets to it.
    void carryOutLate(double delay, AXElement element, std::function<void(const Target&)> call);
    // Schedules a bouncing application's return to the window's own frame.
    void bounce(SimWindow& window, const Rect& before);
    AXCopyResult read(const SimElement& element, const Target& target, std::string_view attribute);
    AXCopyResult readSystemPart(const SimElement& element, std::string_view attribute);

    World& world_;
    CallCounter& counter_;
    SimRunLoop& runLoop_;
    std::optional<double> defaultTimeout_;
    void note(AXAttributeCall::Kind kind, const SimElement& element, std::string_view attribute,
              const AXAttributeValue* written);
    bool journalOn_ = false;
    std::vector<AXAttributeCall> journal_;
};

} // namespace gridmere::sim

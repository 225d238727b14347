#include "accessibility/WindowAccessor.hpp"

#include "core/PacedWork.hpp"
#include "core/PermissionChecks.hpp"
#include "platform/AccessibilityReads.hpp"

#include <optional>
#include <utility>

namespace gridmere {

WindowAccessor::WindowAccessor(Platform& platform) : platform_(platform) {}

bool WindowAccessor::isTrusted(Accessibility& accessibility, bool prompt) {
    return PermissionChecks::accessibilityTrusted(accessibility, prompt);
}

AXElement WindowAccessor::appElement(std::int32_t pid) {
    auto app = platform_.accessibility.createApplication(pid);
    platform_.accessibility.setMessagingTimeout(app, appTimeout);
    return app;
}

void WindowAccessor::allowHealthyLatency(const AXElement& window) {
    // The zoom-button monitor keeps the process-wide timeout short for hit-testing under
    // the pointer, and a window element handed out by an application starts on that
    // default. Healthy applications take up to about a tenth of a second to answer: on the
    // short default their windows would be skipped, and a True Zoom would fall back to the
    // button while its writes were still on their way. Setting it is local to this process.
    platform_.accessibility.setMessagingTimeout(window, appTimeout);
}

std::optional<Rect> WindowAccessor::frame(const AXElement& window) {
    allowHealthyLatency(window);
    return axread::frame(platform_.accessibility, window);
}

AXElement WindowAccessor::focusedWindow() {
    auto& accessibility = platform_.accessibility;
    const AXElement app =
        axread::element(accessibility, accessibility.createSystemWide(), ax::focusedApplication);
    if (!app)
        return nullptr;
    const auto pid = accessibility.getPid(app);
    // Gridmere never asks itself: a call to its own process would wait on its own main
    // thread.
    if (pid.error != AXError::success || pid.pid == platform_.workspace.ownProcessId())
        return nullptr;
    // The element the system hands out starts on the process-wide default, kept short for
    // hit-testing; the question goes to an application, which gets the applications' time.
    accessibility.setMessagingTimeout(app, appTimeout);
    return axread::element(accessibility, app, ax::focusedWindow);
}

void WindowAccessor::setSize(const AXElement& e, Size size) {
    platform_.accessibility.setAttributeValue(e, ax::size, AXValueBox::size(size));
}

void WindowAccessor::setPosition(const AXElement& e, Point point) {
    platform_.accessibility.setAttributeValue(e, ax::position, AXValueBox::point(point));
}

// Size, position, size, with the enhanced-interface mode switched off around the writes
// when it was on: one call a step.
class WindowAccessor::FrameWrite {
public:
    FrameWrite(WindowAccessor& accessor, AXElement window, const Rect& target)
        : accessor_(accessor), window_(std::move(window)), target_(target) {}

    // Makes the next call; false once the move is over.
    bool step() {
        Accessibility& accessibility = accessor_.platform_.accessibility;
        switch (stage_) {
        case Stage::readMode:
            accessor_.allowHealthyLatency(window_);
            app_ = accessor_.appElement(accessibility.getPid(window_).pid);
            enhanced_ = axread::boolean(accessibility, app_, ax::enhancedUserInterface) == true;
            stage_ = enhanced_ ? Stage::modeOff : Stage::size;
            break;
        case Stage::modeOff:
            accessibility.setAttributeValue(app_, ax::enhancedUserInterface, AXBoolean{false});
            stage_ = Stage::size;
            break;
        case Stage::size:
            accessor_.setSize(window_, target_.size());
            stage_ = Stage::position;
            break;
        case Stage::position:
            accessor_.setPosition(window_, target_.origin());
            stage_ = Stage::sizeAgain;
            break;
        case Stage::sizeAgain:
            accessor_.setSize(window_, target_.size());
            stage_ = enhanced_ ? Stage::modeOn : Stage::done;
            break;
        case Stage::modeOn:
            accessibility.setAttributeValue(app_, ax::enhancedUserInterface, AXBoolean{true});
            stage_ = Stage::done;
            break;
        case Stage::done:
            break;
        }
        return stage_ != Stage::done;
    }

private:
    enum class Stage { readMode, modeOff, size, position, sizeAgain, modeOn, done };
    WindowAccessor& accessor_;
    AXElement window_;
    Rect target_;
    AXElement app_;
    bool enhanced_ = false;
    Stage stage_ = Stage::readMode;
};

void WindowAccessor::setFrame(const AXElement& window, const Rect& target) {
    FrameWrite write(*this, window, target);
    while (write.step()) {
    }
}

Registration WindowAccessor::pace(std::function<bool()> steps) {
    // Kept alive while the steps refer to it, when a shared_ptr owns it.
    return PacedWork::run(platform_.runLoop,
                          [keep = weak_from_this().lock(), steps = std::move(steps)] {
                              (void)keep;
                              return steps();
                          });
}

Registration WindowAccessor::readFrame(const AXElement& window,
                                       std::function<void(std::optional<Rect>)> done) {
    return pace([this, window, done = std::move(done),
                 position = std::optional<AXAttributeValue>()]() mutable {
        Accessibility& accessibility = platform_.accessibility;
        if (!position) {
            allowHealthyLatency(window);
            position = axread::value(accessibility, window, ax::position);
            if (position)
                return true;
            done(std::nullopt);
            return false;
        }
        done(axread::frameFrom(*position, axread::value(accessibility, window, ax::size)));
        return false;
    });
}

Registration WindowAccessor::setFrames(std::vector<FrameMove> moves, std::function<void()> done) {
    struct Moves {
        std::vector<FrameMove> moves;
        std::size_t next = 0;
        std::optional<FrameWrite> write;
    };
    auto state = std::make_shared<Moves>(Moves{std::move(moves), 0, std::nullopt});
    return pace([this, state, done = std::move(done)] {
        if (!state->write) {
            if (state->next == state->moves.size()) {
                done();
                return false;
            }
            const FrameMove& move = state->moves[state->next++];
            state->write.emplace(*this, move.window, move.frame);
        }
        if (!state->write->step())
            state->write.reset();
        return true;
    });
}

} // namespace gridmere

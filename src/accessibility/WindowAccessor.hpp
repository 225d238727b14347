#pragma once

#include "accessibility/ZoomMemory.hpp"
#include "core/WindowPlacing.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Platform.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gridmere {

// The one object through which Gridmere reads and moves other applications' windows.
class WindowAccessor : public WindowPlacing, public std::enable_shared_from_this<WindowAccessor> {
public:
    explicit WindowAccessor(Platform& platform);
    // The memory's closed-window test refers to this accessor.
    WindowAccessor(const WindowAccessor&) = delete;
    WindowAccessor& operator=(const WindowAccessor&) = delete;

    // Whether this process may use the accessibility interface; with `prompt` the
    // system may ask the user. One of the permission checks gathered in PermissionChecks.
    static bool isTrusted(Accessibility& accessibility, bool prompt);

    std::optional<Rect> frame(const AXElement& window);
    // The window with the keyboard focus: the focused application of the system-wide
    // element, then that application's focused window, asked with the applications'
    // timeout. Null when either cannot be read (no permission, no focused application, an
    // application that does not answer), and for Gridmere's own windows.
    AXElement focusedWindow();
    // Size, position, size, with the application's enhanced-interface mode switched off
    // around the writes (while it is on, some applications animate or misplace frames).
    void setFrame(const AXElement& window, const Rect& frame) override;

    // The on-screen windows of other applications: the system window list joined with
    // each application's accessibility windows (WindowEnumeration.cpp), in the order
    // WindowPlacing::allWindows states.
    std::vector<PlacedWindow> allWindows() override;
    // The same listing in pieces of at most one accessibility call past
    // PacedWork::defaultBudget, the run loop turning between them. The window list is read
    // at once, so the listing stands for the desktop at this moment. An accessor owned by a
    // shared_ptr is kept alive by the listing; one that is not must outlive the handle.
    Registration listWindows(ListedFrames frames, std::function<void(WindowListing)> done) override;
    // Every move split into its calls and paced as listWindows is.
    Registration setFrames(std::vector<FrameMove> moves, std::function<void()> done) override;
    // The accessibility element of a window the window list showed: among its application's
    // windows the one whose frame matches the listed bounds (its title breaking a tie),
    // asking that application only. Null when none matches (closed or moved since). This is
    // how a window offered from the list alone is found when it is about to be moved.
    AXElement windowElement(const ManagedWindow& listed);
    // The window's frame as frame() reads it, its position and its size a step each, paced
    // as listWindows is; `done` gets it, or none when it cannot be read.
    Registration readFrame(const AXElement& window, std::function<void(std::optional<Rect>)> done);
    // The same search paced as listWindows is, the element (or null) handed to `done`.
    Registration findWindowElement(const ManagedWindow& listed,
                                   std::function<void(AXElement)> done);
    // The digest of the usable window-list records, in list order: one window-list read,
    // no accessibility call (WindowEnumeration.cpp).
    std::optional<std::uint64_t> listFingerprint() override;
    bool lastListingComplete() const override { return lastListingComplete_; }

    // True Zoom (TrueZoom.cpp): makes a window that does not fill `visibleFrameAX` fill it
    // exactly, remembering its frame, and puts a filling window back to its remembered
    // frame. True when the window's frame changed; false when nothing was done or the
    // window did not move, so the caller can fall back to the button's own action. A
    // remembered frame on a display that has gone since is brought inside `visibleFrameAX`
    // (its size kept where it fits), never onto no screen.
    bool trueZoom(const AXElement& window, const Rect& visibleFrameAX);

    // The frames True Zoom remembers.
    const ZoomMemory& zoomMemory() const { return zoomMemory_; }

    static constexpr float appTimeout = 0.25f;

private:
    // Resumable forms of a listing, a move and a search, one accessibility call a step
    // (WindowEnumeration.cpp, WindowAccessor.cpp); the whole calls run them to the end.
    class Listing;
    class FrameWrite;
    class ElementSearch;
    // Runs `steps` paced on the main thread; see listWindows.
    Registration pace(std::function<bool()> steps);

    // Whether any part of the frame lies on an attached screen.
    bool onSomeScreen(const Rect& frameAX);
    AXElement appElement(std::int32_t pid);
    // Gives the window element the applications' timeout instead of the process default.
    void allowHealthyLatency(const AXElement& window);
    void setSize(const AXElement& e, Size size);
    void setPosition(const AXElement& e, Point point);

    Platform& platform_;
    bool lastListingComplete_ = true;
    // A window whose frame cannot be read is taken to be closed.
    ZoomMemory zoomMemory_{[this](const AXElement& window) { return !frame(window); }};
};

} // namespace gridmere

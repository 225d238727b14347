#pragma once

#include "core/WindowPlacing.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Platform.hpp"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gridmere {

// An accessibility element usable as a map key: equal when the elements denote the same
// UI element (CFEqual), hashed alike (CFHash). Holds the element for as long as it lives.
struct AXElementKey {
    AXElement element;
    friend bool operator==(const AXElementKey& a, const AXElementKey& b) {
        return axEqual(a.element, b.element);
    }
};

} // namespace gridmere

template <> struct std::hash<gridmere::AXElementKey> {
    std::size_t operator()(const gridmere::AXElementKey& k) const {
        return k.element ? std::hash<std::size_t>{}(k.element->hash()) : 0;
    }
};

namespace gridmere {

// Accessibility attribute names and values this program reads and writes.
namespace ax {
inline constexpr const char* position = "AXPosition";
inline constexpr const char* size = "AXSize";
inline constexpr const char* windows = "AXWindows";
inline constexpr const char* title = "AXTitle";
inline constexpr const char* role = "AXRole";
inline constexpr const char* subrole = "AXSubrole";
inline constexpr const char* minimized = "AXMinimized";
inline constexpr const char* fullScreen = "AXFullScreen";
inline constexpr const char* enhancedUserInterface = "AXEnhancedUserInterface";
inline constexpr const char* window = "AXWindow";
inline constexpr const char* parent = "AXParent";
inline constexpr const char* zoomButton = "AXZoomButton";
inline constexpr const char* fullScreenButton = "AXFullScreenButton";
inline constexpr const char* roleWindow = "AXWindow";
inline constexpr const char* roleButton = "AXButton";
inline constexpr const char* actionPress = "AXPress";
} // namespace ax

// The one object through which Gridmere reads and moves other applications' windows.
class WindowAccessor : public WindowPlacing, public std::enable_shared_from_this<WindowAccessor> {
public:
    explicit WindowAccessor(Platform& platform);

    // Whether this process may use the accessibility interface; with `prompt` the
    // system may ask the user.
    static bool isTrusted(Accessibility& accessibility, bool prompt);

    std::optional<Rect> frame(const AXElement& window);
    // Size, position, size, with the application's enhanced-interface mode switched off
    // around the writes (while it is on, some applications animate or misplace frames).
    void setFrame(const AXElement& window, const Rect& frame) override;

    // The on-screen windows of other applications: the system window list joined with
    // each application's accessibility windows (WindowEnumeration.cpp).
    std::vector<PlacedWindow> allWindows() override;
    // The digest of the usable window-list records, in list order: one window-list read,
    // no accessibility call (WindowEnumeration.cpp).
    std::optional<std::uint64_t> listFingerprint() override;

    // True Zoom (TrueZoom.cpp): makes a window that does not fill `visibleFrameAX` fill it
    // exactly, remembering its frame, and puts a filling window back to its remembered
    // frame. True when the window's frame changed; false when nothing was done or the
    // window did not move, so the caller can fall back to the button's own action.
    bool trueZoom(const AXElement& window, const Rect& visibleFrameAX);

    // What True Zoom remembers of a window it zoomed: the frame to go back to, and the
    // frame the window actually took after the zoom (an application may clamp it).
    struct SavedZoom {
        Rect frame;
        Rect zoomedFrame;
    };
    // Frames saved by True Zoom, and their keys in first-stored order.
    const std::unordered_map<AXElementKey, SavedZoom>& previousFrames() const {
        return previousFrames_;
    }
    const std::vector<AXElementKey>& previousOrder() const { return previousOrder_; }

    static constexpr float appTimeout = 0.25f;
    // Largest number of frames True Zoom remembers.
    static constexpr std::size_t trueZoomCapacity = 64;

private:
    AXElement appElement(std::int32_t pid);
    // Gives the window element the applications' timeout instead of the process default.
    void allowHealthyLatency(const AXElement& window);
    std::optional<AXAttributeValue> copy(const AXElement& e, const std::string& attr);
    std::optional<std::string> string(const AXElement& e, const std::string& attr);
    std::optional<bool> boolean(const AXElement& e, const std::string& attr);
    void setSize(const AXElement& e, Size size);
    void setPosition(const AXElement& e, Point point);
    // Drops one remembered frame to make room: the oldest whose window is gone, else the
    // oldest.
    void evictOne();
    void forgetFrame(const AXElementKey& key);

    Platform& platform_;
    std::unordered_map<AXElementKey, SavedZoom> previousFrames_;
    std::vector<AXElementKey> previousOrder_;
};

} // namespace gridmere

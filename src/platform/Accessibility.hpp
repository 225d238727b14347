#pragma once

#include "platform/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gridmere {

// The accessibility names Gridmere and the simulated desktop read, write, compare and
// perform: one table, so that both sides spell every name alike.
namespace ax {
// Attributes.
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
inline constexpr const char* closeButton = "AXCloseButton";
inline constexpr const char* minimizeButton = "AXMinimizeButton";
inline constexpr const char* zoomButton = "AXZoomButton";
inline constexpr const char* fullScreenButton = "AXFullScreenButton";
inline constexpr const char* enabled = "AXEnabled";
// Of the system-wide element: the application the keyboard goes to; of an application:
// its window with the keyboard focus.
inline constexpr const char* focusedApplication = "AXFocusedApplication";
inline constexpr const char* focusedWindow = "AXFocusedWindow";
// Roles.
inline constexpr const char* roleSystemWide = "AXSystemWide";
inline constexpr const char* roleApplication = "AXApplication";
inline constexpr const char* roleWindow = "AXWindow";
inline constexpr const char* roleButton = "AXButton";
inline constexpr const char* roleGroup = "AXGroup";
inline constexpr const char* roleScrollArea = "AXScrollArea";
inline constexpr const char* roleMenuBar = "AXMenuBar";
inline constexpr const char* roleList = "AXList";
inline constexpr const char* roleStaticText = "AXStaticText";
// Subroles. The green button's are spelled like the window attributes that point at it.
inline constexpr const char* subroleStandardWindow = "AXStandardWindow";
inline constexpr const char* subroleSystemFloatingWindow = "AXSystemFloatingWindow";
inline constexpr const char* subroleDialog = "AXDialog";
inline constexpr const char* subroleFloatingWindow = "AXFloatingWindow";
inline constexpr const char* subroleSystemDialog = "AXSystemDialog";
inline constexpr const char* subroleUnknown = "AXUnknown";
inline constexpr const char* subroleCloseButton = "AXCloseButton";
inline constexpr const char* subroleMinimizeButton = "AXMinimizeButton";
inline constexpr const char* subroleZoomButton = "AXZoomButton";
inline constexpr const char* subroleFullScreenButton = "AXFullScreenButton";
// Actions.
inline constexpr const char* actionPress = "AXPress";
inline constexpr const char* actionRaise = "AXRaise";
} // namespace ax

// Result codes of accessibility calls (AXError). Only `success` means a value was
// produced; callers treat every other code as "no value" and move on.
enum class AXError : std::int32_t {
    success = 0,
    failure,              // generic failure
    illegalArgument,      // a malformed argument, e.g. a value of the wrong type for a write
    invalidUIElement,     // the element no longer exists (its window was closed)
    cannotComplete,       // the application did not answer within the messaging timeout
    attributeUnsupported, // the element has no such attribute
    actionUnsupported,    // the element has no such action
    apiDisabled,          // this process is not trusted for accessibility
    noValue,              // the attribute exists but holds no value
};

// An accessibility element reference (AXUIElementRef). The handle is opaque to the product:
// two handles may denote the same UI element without being the same object, so identity
// is asked of the handle itself (`equals` and `hash` stand for CFEqual and CFHash).
class AXElementHandle {
public:
    virtual ~AXElementHandle() = default;
    virtual bool equals(const AXElementHandle& other) const = 0;
    virtual std::size_t hash() const = 0;
};
using AXElement = std::shared_ptr<const AXElementHandle>;

// CFEqual on two element references; null only equals null.
inline bool axEqual(const AXElement& a, const AXElement& b) {
    if (!a || !b)
        return a == b;
    return a == b || a->equals(*b);
}

// The boxed geometry values of the accessibility interface (AXValueRef). Boxing and
// unboxing are pure: AXValueCreate / AXValueGetValue. Unboxing fails on another type.
enum class AXValueType : std::int32_t { cgPoint = 1, cgSize = 2 };

struct AXValueBox {
    AXValueType type = AXValueType::cgPoint;
    double a = 0; // x or width
    double b = 0; // y or height

    static AXValueBox point(Point p) { return {AXValueType::cgPoint, p.x, p.y}; }
    static AXValueBox size(Size s) { return {AXValueType::cgSize, s.width, s.height}; }
    std::optional<Point> getPoint() const {
        return type == AXValueType::cgPoint ? std::optional<Point>(Point{a, b}) : std::nullopt;
    }
    std::optional<Size> getSize() const {
        return type == AXValueType::cgSize ? std::optional<Size>(Size{a, b}) : std::nullopt;
    }
    friend bool operator==(const AXValueBox&, const AXValueBox&) = default;
};

// CFBoolean and CFNumber are both "number objects" to a reader that asks for a number.
struct AXBoolean {
    bool value = false;
    friend bool operator==(const AXBoolean&, const AXBoolean&) = default;
};
struct AXNumber {
    double value = 0;
    friend bool operator==(const AXNumber&, const AXNumber&) = default;
};

// An attribute value as copied out of, or written into, an element (CFTypeRef). The
// tag is what CFGetTypeID would tell; a reader checks it and treats any other type as absent.
using AXAttributeValue =
    std::variant<AXValueBox, std::string, AXBoolean, AXNumber, AXElement, std::vector<AXElement>>;

struct AXCopyResult {
    AXError error = AXError::failure;
    std::optional<AXAttributeValue> value; // set only with success, and even then may be absent
};

struct AXElementAtResult {
    AXError error = AXError::failure;
    AXElement element; // null unless success
};

struct AXPidResult {
    AXError error = AXError::failure;
    std::int32_t pid = 0; // stays 0 on failure
};

// The accessibility interface (ApplicationServices: AXUIElement, AXValue, trust check).
// Calls are synchronous on the main thread; a call to an application that does not
// answer waits for the element's messaging timeout and then fails with cannotComplete.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // AXIsProcessTrustedWithOptions({"AXTrustedCheckOptionPrompt": prompt}). With prompt
    // true and the permission missing, the system shows its dialog.
    virtual bool isProcessTrustedWithOptions(bool prompt) = 0;
    // AXIsProcessTrusted.
    virtual bool isProcessTrusted() = 0;

    // AXUIElementCreateApplication.
    virtual AXElement createApplication(std::int32_t pid) = 0;
    // AXUIElementCreateSystemWide.
    virtual AXElement createSystemWide() = 0;
    // AXUIElementSetMessagingTimeout. Set on the system-wide element it becomes the
    // process-wide default for every element without a timeout of its own.
    virtual AXError setMessagingTimeout(const AXElement& element, float seconds) = 0;

    // AXUIElementCopyAttributeValue.
    virtual AXCopyResult copyAttributeValue(const AXElement& element,
                                            std::string_view attribute) = 0;
    // AXUIElementSetAttributeValue: applied as far as the application allows.
    virtual AXError setAttributeValue(const AXElement& element, std::string_view attribute,
                                      const AXAttributeValue& value) = 0;
    // AXUIElementCopyElementAtPosition, on the system-wide element, with the point as two
    // 32-bit floats in accessibility coordinates; yields the deepest element there.
    virtual AXElementAtResult copyElementAtPosition(const AXElement& systemWide, float x,
                                                    float y) = 0;
    // AXUIElementGetPid.
    virtual AXPidResult getPid(const AXElement& element) = 0;
    // AXUIElementPerformAction, e.g. "AXPress".
    virtual AXError performAction(const AXElement& element, std::string_view action) = 0;
};

} // namespace gridmere

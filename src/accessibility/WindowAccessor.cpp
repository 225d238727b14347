#include "accessibility/WindowAccessor.hpp"

namespace gridmere {

WindowAccessor::WindowAccessor(Platform& platform) : platform_(platform) {}

bool WindowAccessor::isTrusted(Accessibility& accessibility, bool prompt) {
    return accessibility.isProcessTrustedWithOptions(prompt);
}

AXElement WindowAccessor::appElement(std::int32_t pid) {
    auto app = platform_.accessibility.createApplication(pid);
    platform_.accessibility.setMessagingTimeout(app, appTimeout);
    return app;
}

std::optional<AXAttributeValue> WindowAccessor::copy(const AXElement& e, const std::string& attr) {
    auto result = platform_.accessibility.copyAttributeValue(e, attr);
    if (result.error != AXError::success)
        return std::nullopt;
    return std::move(result.value);
}

std::optional<std::string> WindowAccessor::string(const AXElement& e, const std::string& attr) {
    auto value = copy(e, attr);
    if (!value)
        return std::nullopt;
    if (auto* s = std::get_if<std::string>(&*value))
        return *s;
    return std::nullopt;
}

std::optional<bool> WindowAccessor::boolean(const AXElement& e, const std::string& attr) {
    auto value = copy(e, attr);
    if (!value)
        return std::nullopt;
    // A CFBoolean is a number object too; any non-zero number reads as true.
    if (auto* b = std::get_if<AXBoolean>(&*value))
        return b->value;
    if (auto* n = std::get_if<AXNumber>(&*value))
        return n->value != 0;
    return std::nullopt;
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
    auto position = copy(window, ax::position);
    if (!position)
        return std::nullopt;
    auto size = copy(window, ax::size);
    if (!size)
        return std::nullopt;
    auto* positionBox = std::get_if<AXValueBox>(&*position);
    auto* sizeBox = std::get_if<AXValueBox>(&*size);
    if (!positionBox || !sizeBox)
        return std::nullopt;
    auto origin = positionBox->getPoint();
    auto extent = sizeBox->getSize();
    if (!origin || !extent)
        return std::nullopt;
    return Rect{*origin, *extent};
}

void WindowAccessor::setSize(const AXElement& e, Size size) {
    platform_.accessibility.setAttributeValue(e, ax::size, AXValueBox::size(size));
}

void WindowAccessor::setPosition(const AXElement& e, Point point) {
    platform_.accessibility.setAttributeValue(e, ax::position, AXValueBox::point(point));
}

void WindowAccessor::setFrame(const AXElement& window, const Rect& target) {
    allowHealthyLatency(window);
    const std::int32_t pid = platform_.accessibility.getPid(window).pid;
    auto app = appElement(pid);
    const bool enhanced = boolean(app, ax::enhancedUserInterface) == true;
    if (enhanced)
        platform_.accessibility.setAttributeValue(app, ax::enhancedUserInterface, AXBoolean{false});
    setSize(window, target.size());
    setPosition(window, target.origin());
    setSize(window, target.size());
    if (enhanced)
        platform_.accessibility.setAttributeValue(app, ax::enhancedUserInterface, AXBoolean{true});
}

} // namespace gridmere

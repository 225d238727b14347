/*
 * Simulates the accessibility API over the World's applications, windows and displays. Elements
 * are SimElement references that carry a kind, a pid, a window number, a title-bar button, a group
 * nesting level and a green-button generation; equals and hash compare only the fields that pick
 * out each kind. A read, write or action checks the accessibility permission, then resolve() finds
 * the application and window and models a hung or slow application by blocking the run loop up to
 * the element's timeout; read, write and act then do the work on the World. A write or action
 * whose latency outlasts the timeout fails at once but still lands later through carryOutLate.
 */
#include "sim/SimAccessibility.hpp"

#include "platform/Hash.hpp"

#include <algorithm>
#include <charconv>

namespace gridmere::sim {

namespace {

// Shorthands for an attribute result: a value with success, or an error with no value.
AXCopyResult ok(AXAttributeValue value) {
    return {AXError::success, std::move(value)};
}
AXCopyResult fail(AXError error) {
    return {error, std::nullopt};
}

// The timeout is a 32-bit float; taking its shortest decimal form keeps the virtual clock
// at the value the caller wrote (0.05, not 0.0500000007).
double secondsFromFloat(float seconds) {
    // to_chars on a float gives the shortest text that reads back as that same float, so 0.05f
    // prints as "0.05"; parsing that text as a double then gives 0.05 rather than the float's
    // wider binary value.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
    // If parsing fails, the value stays the float widened to double.
    double value = seconds;
    std::from_chars(text, end, value);
    return value;
}

// Accepts a boolean, or a number where any nonzero value counts as true; any other value type
// gives nullopt, which writers turn into illegalArgument.
std::optional<bool> truth(const AXAttributeValue& value) {
    if (auto* b = std::get_if<AXBoolean>(&value))
        return b->value;
    if (auto* n = std::get_if<AXNumber>(&value))
        return n->value != 0;
    return std::nullopt;
}

// Close and minimize have fixed subroles; the green button's subrole follows what it does now, and
// any kind other than zoom, none included, reads as the full-screen button.
const char* buttonSubrole(titlebar::Button button, GreenButtonKind green) {
    switch (button) {
    case titlebar::Button::close:
        return ax::subroleCloseButton;
    case titlebar::Button::minimize:
        return ax::subroleMinimizeButton;
    case titlebar::Button::zoom:
        break;
    }
    return green == GreenButtonKind::zoom ? ax::subroleZoomButton : ax::subroleFullScreenButton;
}

// Exact, whole-string match against the listed attribute names.
bool contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// --- Elements -------------------------------------------------------------------------

bool SimElement::equals(const AXElementHandle& other) const {
    // A handle that is not a SimElement never equals one. For window kinds the window number alone
    // decides and the pid is not compared; a button also needs the same generation, which is
    // nonzero only for green buttons.
    const auto* o = dynamic_cast<const SimElement*>(&other);
    if (!o || o->kind_ != kind_)
        return false;
    switch (kind_) {
    case ElementKind::systemWide:
        return true;
    case ElementKind::application:
        return o->pid_ == pid_;
    case ElementKind::window:
    case ElementKind::titleBar:
    case ElementKind::content:
        return o->window_ == window_;
    case ElementKind::group:
        return o->window_ == window_ && o->level_ == level_;
    case ElementKind::button:
        return o->window_ == window_ && o->button_ == button_ && o->generation_ == generation_;
    case ElementKind::menuBar:
    case ElementKind::dock:
    case ElementKind::desktop:
        return o->window_ == window_;
    }
    return false;
}

// Hashes the same fields that equals compares for each kind, so equal elements always hash alike.
std::size_t SimElement::hash() const {
    const auto kind = static_cast<int>(kind_);
    switch (kind_) {
    case ElementKind::systemWide:
        return hashAll(kind);
    case ElementKind::application:
        return hashAll(kind, pid_);
    case ElementKind::window:
    case ElementKind::titleBar:
    case ElementKind::content:
    case ElementKind::menuBar:
    case ElementKind::dock:
    case ElementKind::desktop:
        return hashAll(kind, window_);
    case ElementKind::group:
        return hashAll(kind, window_, level_);
    case ElementKind::button:
        return hashAll(kind, window_, static_cast<int>(button_), generation_);
    }
    return 0;
}

// Null for an empty element or for a handle that is not a SimElement; the API calls treat both as
// illegalArgument.
const SimElement* SimAccessibility::describe(const AXElement& element) {
    return dynamic_cast<const SimElement*>(element.get());
}

AXElement SimAccessibility::windowElement(const SimWindow& window) {
    return std::make_shared<SimElement>(ElementKind::window, window.pid, window.number);
}

AXElement SimAccessibility::partElement(const SimWindow& window, ElementKind kind,
                                        titlebar::Button button, int level) {
    // Only the green button records the window's generation, so a reference taken before the
    // window entered or left full screen stops resolving afterwards.
    const bool green = kind == ElementKind::button && button == titlebar::Button::zoom;
    return std::make_shared<SimElement>(kind, window.pid, window.number, button, level,
                                        green ? window.greenButtonGeneration : 0);
}

// Menu bar and Dock belong to their fixed system pids; any other part, the desktop, is attributed
// to Finder's pid. The display of the hit goes with the element.
AXElement SimAccessibility::systemElement(const SystemHit& hit) {
    switch (hit.part) {
    case SystemPart::menuBar:
        return std::make_shared<SimElement>(ElementKind::menuBar, World::menuBarPid, hit.display);
    case SystemPart::dock:
        return std::make_shared<SimElement>(ElementKind::dock, World::dockPid, hit.display);
    case SystemPart::desktop:
        break;
    }
    return std::make_shared<SimElement>(ElementKind::desktop, World::finderPid, hit.display);
}

namespace {

// Surfaces the system draws itself; resolve answers for them without asking any application.
bool isSystemPart(ElementKind kind) {
    return kind == ElementKind::menuBar || kind == ElementKind::dock ||
           kind == ElementKind::desktop;
}

// An untitled window reads as a system floating window whatever subrole it was given.
const char* windowSubrole(const SimWindow& w) {
    if (!w.titled)
        return ax::subroleSystemFloatingWindow;
    switch (w.subrole) {
    case WindowSubrole::standard:
        return ax::subroleStandardWindow;
    case WindowSubrole::dialog:
        return ax::subroleDialog;
    case WindowSubrole::floating:
        return ax::subroleFloatingWindow;
    case WindowSubrole::systemDialog:
        return ax::subroleSystemDialog;
    case WindowSubrole::unknown:
        break;
    }
    return ax::subroleUnknown;
}

} // namespace

// --- Trust and element creation -------------------------------------------------------

bool SimAccessibility::isProcessTrustedWithOptions(bool prompt) {
    // A prompt is noted only when it was asked for and trust is not yet granted; the result is the
    // permission as it stood before the call.
    counter_.count("Accessibility.isProcessTrustedWithOptions");
    const bool trusted = world_.granted(Permission::accessibility);
    if (!trusted && prompt)
        world_.notePrompt(Permission::accessibility);
    return trusted;
}

bool SimAccessibility::isProcessTrusted() {
    counter_.count("Accessibility.isProcessTrusted");
    return world_.granted(Permission::accessibility);
}

AXElement SimAccessibility::createApplication(std::int32_t pid) {
    counter_.count("Accessibility.createApplication");
    return std::make_shared<SimElement>(ElementKind::application, pid);
}

AXElement SimAccessibility::createSystemWide() {
    counter_.count("Accessibility.createSystemWide");
    return std::make_shared<SimElement>(ElementKind::systemWide, 0);
}

// Needs no permission. A negative timeout is rejected before anything changes.
AXError SimAccessibility::setMessagingTimeout(const AXElement& element, float seconds) {
    counter_.count("Accessibility.setMessagingTimeout");
    const auto* e = describe(element);
    if (!e || seconds < 0)
        return AXError::illegalArgument;
    // Zero puts the reference back on the default.
    const std::optional<double> timeout =
        seconds == 0 ? std::nullopt : std::optional<double>(secondsFromFloat(seconds));
    // The timeout is stored on the element it was set through; the element is const here, yet its
    // timeout still changes.
    e->setTimeout(timeout);
    // Setting it through the system-wide element also sets the default for every element that has
    // no timeout of its own, and zero clears that default again.
    if (e->kind() == ElementKind::systemWide)
        defaultTimeout_ = timeout;
    return AXError::success;
}

AXPidResult SimAccessibility::getPid(const AXElement& element) {
    counter_.count("Accessibility.getPid");
    // The process id travels with the reference; no message reaches the application.
    const auto* e = describe(element);
    // Answers even without permission and for an application that has exited; only the system-wide
    // element has no pid to give.
    if (!e || e->kind() == ElementKind::systemWide)
        return {AXError::illegalArgument, 0};
    return {AXError::success, e->pid()};
}

// --- Resolving and waiting ------------------------------------------------------------

double SimAccessibility::timeoutOf(const SimElement& element) const {
    // Lookup order: the element's own timeout, then the default set through the system-wide
    // element, then systemDefaultTimeout.
    if (element.timeout())
        return *element.timeout();
    if (defaultTimeout_)
        return *defaultTimeout_;
    return systemDefaultTimeout;
}

AXError SimAccessibility::waitForTimeout(const SimElement& element) {
    // Stands for a call to a hung application: the virtual clock runs the whole timeout and the
    // call reports cannotComplete.
    runLoop_.blockFor(timeoutOf(element));
    return AXError::cannotComplete;
}

SimAccessibility::Target SimAccessibility::resolve(const SimElement& element, double* late) {
    // The default Target, with no application and no window, is what system parts and the
    // system-wide element get back.
    Target t;
    // The system's own surfaces answer at once.
    if (element.kind() == ElementKind::systemWide || isSystemPart(element.kind()))
        return t;
    t.app = world_.findApp(element.pid());
    if (!t.app)
        return {AXError::invalidUIElement, nullptr, nullptr};
    if (t.app->unresponsive)
        return {waitForTimeout(element), nullptr, nullptr};
    // One latency is drawn per call. With latency 2 and timeout 1.5 the clock runs 1.5, late gets
    // 0.5 and the call fails; with latency 0.3 the clock runs 0.3 and resolution goes on.
    if (const double latency = t.app->latency.next(); latency > 0) {
        const double timeout = timeoutOf(element);
        if (latency > timeout) {
            runLoop_.blockFor(timeout);
            if (late)
                *late = latency - timeout;
            return {AXError::cannotComplete, nullptr, nullptr};
        }
        runLoop_.blockFor(latency);
    }
    if (element.kind() == ElementKind::application)
        return t;
    t.window = world_.findWindow(element.window());
    // The window must still exist and belong to the element's pid, so a window number now held by
    // another application does not resolve.
    if (!t.window || t.window->pid != element.pid())
        return {AXError::invalidUIElement, nullptr, nullptr};
    // With buttonNesting 2 only groups at levels 0 and 1 exist; a green button is gone when the
    // window shows none or when its generation no longer matches.
    const bool gone =
        (element.kind() == ElementKind::button && element.button() == titlebar::Button::zoom &&
         t.window->button == GreenButtonKind::none) ||
        (element.kind() == ElementKind::group &&
         (element.level() < 0 || element.level() >= t.window->buttonNesting)) ||
        // A green button from before the window went into or out of full screen.
        (element.kind() == ElementKind::button && element.button() == titlebar::Button::zoom &&
         element.generation() != t.window->greenButtonGeneration);
    if (gone)
        return {AXError::invalidUIElement, nullptr, nullptr};
    return t;
}

// --- Reading --------------------------------------------------------------------------

void SimAccessibility::note(AXAttributeCall::Kind kind, const SimElement& element,
                            std::string_view attribute, const AXAttributeValue* written) {
    // Entries are recorded only while journaling is on, and callers note before the permission
    // check, so denied calls are journaled too.
    if (!journalOn_)
        return;
    AXAttributeCall call{
        kind,        element.kind(), element.pid(), element.window(), std::string(attribute),
        std::nullopt};
    if (written)
        call.written = *written;
    journal_.push_back(std::move(call));
}

AXCopyResult SimAccessibility::copyAttributeValue(const AXElement& element,
                                                  std::string_view attribute) {
    counter_.count("Accessibility.copyAttributeValue");
    const auto* e = describe(element);
    if (!e)
        return fail(AXError::illegalArgument);
    // The attempt is journaled even when the element then fails to resolve.
    note(AXAttributeCall::Kind::read, *e, attribute, nullptr);
    if (!world_.granted(Permission::accessibility))
        return fail(AXError::apiDisabled);
    // Resolution may block the virtual clock; reads take no late result, since nothing is left to
    // carry out.
    const Target target = resolve(*e);
    if (target.error != AXError::success)
        return fail(target.error);
    auto result = read(*e, target, attribute);
    if (result.error != AXError::success)
        return result;
    // A mistyped attribute is still there; it just answers with text.
    const std::vector<std::string>* mistyped = nullptr;
    if (e->kind() == ElementKind::application)
        mistyped = &target.app->mistypedAttributes;
    else if (e->kind() == ElementKind::window)
        mistyped = &target.window->mistypedAttributes;
    else if (target.window)
        mistyped = &target.window->mistypedPartAttributes;
    if (mistyped && contains(*mistyped, attribute))
        return ok(std::string("mistyped ") + std::string(attribute));
    return result;
}

AXCopyResult SimAccessibility::read(const SimElement& e, const Target& target,
                                    std::string_view attribute) {
    using titlebar::Button;
    const auto pid = e.pid();

    // The system-wide element answers only its role and the focused application; with no focused
    // application that reads as noValue.
    if (e.kind() == ElementKind::systemWide) {
        if (attribute == ax::role)
            return ok(std::string(ax::roleSystemWide));
        if (attribute == ax::focusedApplication) {
            const auto app = world_.focusedApp();
            if (!app)
                return fail(AXError::noValue);
            return ok(AXElement(std::make_shared<SimElement>(ElementKind::application, *app)));
        }
        return fail(AXError::attributeUnsupported);
    }
    if (isSystemPart(e.kind()))
        return readSystemPart(e, attribute);

    if (e.kind() == ElementKind::application) {
        const SimApp& app = *target.app;
        if (attribute == ax::role)
            return ok(std::string(ax::roleApplication));
        if (attribute == ax::title)
            return ok(app.name);
        if (attribute == ax::enhancedUserInterface)
            return ok(AXBoolean{app.enhancedUI});
        if (attribute == ax::focusedWindow) {
            // A focused window on another Space reads as if there were none.
            const SimWindow* w = world_.focusedWindow(pid);
            if (!w || w->otherSpace)
                return fail(AXError::noValue);
            return ok(windowElement(*w));
        }
        if (attribute == ax::windows) {
            // The application sees its windows on the current Space, front to back,
            // minimized and full-screen ones included.
            std::vector<AXElement> list;
            for (const SimWindow* w : world_.windowsOf(pid))
                if (!w->otherSpace)
                    list.push_back(windowElement(*w));
            return ok(std::move(list));
        }
        return fail(AXError::attributeUnsupported);
    }

    const SimWindow& w = *target.window;
    const auto appElement = [&] {
        return AXElement(std::make_shared<SimElement>(ElementKind::application, pid));
    };
    const auto position = [](const Rect& r) { return ok(AXValueBox::point(r.origin())); };
    const auto size = [](const Rect& r) { return ok(AXValueBox::size(r.size())); };
    // When the application sets this flag, no window part answers the window attribute.
    const bool windowAttributeMissing = target.app->partsLackWindowAttribute;

    if (e.kind() == ElementKind::window) {
        if (attribute == ax::role)
            return ok(std::string(ax::roleWindow));
        if (attribute == ax::subrole)
            return ok(std::string(windowSubrole(w)));
        if (attribute == ax::title)
            return ok(w.title);
        if (attribute == ax::position)
            return position(w.frame);
        if (attribute == ax::size)
            return size(w.frame);
        if (attribute == ax::minimized)
            return ok(AXBoolean{w.minimized});
        if (attribute == ax::fullScreen)
            return ok(AXBoolean{w.fullscreen});
        if (attribute == ax::parent)
            return ok(appElement());
        // A borderless panel has no title-bar buttons.
        if (!w.titled && (attribute == ax::closeButton || attribute == ax::minimizeButton))
            return fail(AXError::noValue);
        if (attribute == ax::closeButton)
            return ok(partElement(w, ElementKind::button, Button::close));
        if (attribute == ax::minimizeButton)
            return ok(partElement(w, ElementKind::button, Button::minimize));
        // Asking for the zoom button when the green button enters full screen, or the reverse,
        // gives noValue, as does a window with no green button.
        if (attribute == ax::zoomButton || attribute == ax::fullScreenButton) {
            const auto kind =
                attribute == ax::zoomButton ? GreenButtonKind::zoom : GreenButtonKind::fullscreen;
            if (w.button != kind)
                return fail(AXError::noValue);
            return ok(partElement(w, ElementKind::button, Button::zoom));
        }
        return fail(AXError::attributeUnsupported);
    }

    // A part of the window: title bar, a group nesting the buttons, a button, the content.
    Rect frame;
    AXElement parent;
    const char* role = ax::roleGroup;
    std::optional<std::string> subrole;
    switch (e.kind()) {
    case ElementKind::titleBar:
        frame = titlebar::barFrame(w.frame);
        parent = windowElement(w);
        break;
    case ElementKind::group:
        frame = titlebar::barFrame(w.frame);
        parent = e.level() == 0 ? partElement(w, ElementKind::titleBar)
                                : partElement(w, ElementKind::group, Button::close, e.level() - 1);
        break;
    case ElementKind::button:
        frame = titlebar::buttonFrame(w.frame, e.button());
        parent = w.buttonNesting > 0
                     ? partElement(w, ElementKind::group, Button::close, w.buttonNesting - 1)
                     : partElement(w, ElementKind::titleBar);
        role = ax::roleButton;
        subrole = buttonSubrole(e.button(), w.button);
        break;
    case ElementKind::content:
        frame = titlebar::contentFrame(w.frame);
        parent = windowElement(w);
        role = ax::roleScrollArea;
        break;
    // Kinds not named above, such as an application, have no part attributes.
    default:
        return fail(AXError::attributeUnsupported);
    }
    if (attribute == ax::role)
        return ok(std::string(role));
    // Only buttons carry a subrole; for other parts it falls through to attributeUnsupported.
    if (attribute == ax::subrole && subrole)
        return ok(*subrole);
    // Close and minimize always read as enabled; the green button follows
    // World::greenButtonEnabled.
    if (attribute == ax::enabled && e.kind() == ElementKind::button)
        return ok(AXBoolean{e.button() != Button::zoom || World::greenButtonEnabled(w)});
    if (attribute == ax::position)
        return position(frame);
    if (attribute == ax::size)
        return size(frame);
    if (attribute == ax::parent)
        return ok(parent);
    if (attribute == ax::window && !windowAttributeMissing)
        return ok(windowElement(w));
    return fail(AXError::attributeUnsupported);
}

AXCopyResult SimAccessibility::readSystemPart(const SimElement& e, std::string_view attribute) {
    // A display that has since gone makes the element invalid.
    const auto* display = world_.display(e.display());
    if (!display)
        return fail(AXError::invalidUIElement);
    // The part's rectangle as the system shows it now.
    Rect area = display->bounds;
    // The desktop covers the whole display; with no Dock shown, the Dock's rectangle is empty at
    // the origin.
    if (e.kind() == ElementKind::menuBar)
        area = World::menuBarFrame(*display);
    else if (e.kind() == ElementKind::dock)
        area = World::dockFrame(*display).value_or(Rect{});
    if (attribute == ax::role)
        return ok(std::string(e.kind() == ElementKind::menuBar ? ax::roleMenuBar
                              : e.kind() == ElementKind::dock  ? ax::roleList
                                                               : ax::roleScrollArea));
    if (attribute == ax::position)
        return ok(AXValueBox::point(area.origin()));
    if (attribute == ax::size)
        return ok(AXValueBox::size(area.size()));
    // The parent is the application element of the part's fixed system pid.
    if (attribute == ax::parent)
        return ok(AXElement(std::make_shared<SimElement>(ElementKind::application, e.pid())));
    return fail(AXError::attributeUnsupported);
}

// --- Writing --------------------------------------------------------------------------

AXError SimAccessibility::setAttributeValue(const AXElement& element, std::string_view attribute,
                                            const AXAttributeValue& value) {
    counter_.count("Accessibility.setAttributeValue");
    const auto* e = describe(element);
    if (!e)
        return AXError::illegalArgument;
    // Journaled before the permission check, with the value that was to be written.
    note(AXAttributeCall::Kind::write, *e, attribute, &value);
    if (!world_.granted(Permission::accessibility))
        return AXError::apiDisabled;
    double late = 0;
    const Target target = resolve(*e, &late);
    // When the application is only slow, the write is scheduled for when it would have finished,
    // yet the caller still gets cannotComplete now. The lambda keeps its own copy of the name and
    // value.
    if (target.error == AXError::cannotComplete && late > 0)
        carryOutLate(late, element,
                     [this, e, name = std::string(attribute), value](const Target& t) {
                         write(*e, t, name, value);
                     });
    if (target.error != AXError::success)
        return target.error;
    return write(*e, target, attribute, value);
}

void SimAccessibility::carryOutLate(double delay, AXElement element,
                                    std::function<void(const Target&)> call) {
    // The application is still busy with it; the caller has long given up. The element
    // is kept alive with the work, and looked up again when it runs.
    runLoop_
        .postAfter(delay,
                   [this, element = std::move(element), call = std::move(call)] {
                       // On arrival the element is looked up afresh; the work is dropped if
                       // permission was revoked or the application or window has gone since.
                       const auto* e = describe(element);
                       if (!e || !world_.granted(Permission::accessibility))
                           return;
                       // Only application and window are looked up again; hangs and latency are
                       // not applied a second time.
                       Target t{AXError::success, world_.findApp(e->pid()), nullptr};
                       if (!t.app)
                           return;
                       if (e->kind() != ElementKind::application &&
                           e->kind() != ElementKind::systemWide) {
                           t.window = world_.findWindow(e->window());
                           if (!t.window)
                               return;
                       }
                       call(t);
                   })
        .release();
}

void SimAccessibility::bounce(SimWindow& window, const Rect& before) {
    // While a return is pending, later writes add no second one, so writes at 0 and 0.1 seconds
    // both snap back to the frame from before the first.
    if (window.bounceFrame)
        return; // a return is already on its way, to the frame before the first write
    window.bounceFrame = before;
    runLoop_
        .postAfter(SimApp::bounceBackDelay,
                   [this, number = window.number] {
                       if (auto* w = world_.findWindow(number)) {
                           if (w->bounceFrame)
                               w->frame = *w->bounceFrame;
                           w->bounceFrame.reset();
                       }
                   })
        .release();
}

AXError SimAccessibility::write(const SimElement& element, const Target& target,
                                std::string_view attribute, const AXAttributeValue& value) {
    // An application takes only enhancedUserInterface; of the other kinds only a window takes
    // writes, and its parts refuse all of them.
    const auto* e = &element;
    if (e->kind() == ElementKind::application) {
        if (attribute != ax::enhancedUserInterface)
            return AXError::attributeUnsupported;
        const auto on = truth(value);
        if (!on)
            return AXError::illegalArgument;
        target.app->enhancedUI = *on;
        return AXError::success;
    }
    if (e->kind() != ElementKind::window)
        return AXError::attributeUnsupported;

    SimWindow& w = *target.window;
    if (attribute == ax::position) {
        const auto* box = std::get_if<AXValueBox>(&value);
        const auto point = box ? box->getPoint() : std::nullopt;
        if (!point)
            return AXError::illegalArgument;
        // Fixed and full-screen windows refuse to move or resize; the value is checked first, so a
        // malformed value reports illegalArgument even for them.
        if (w.fixed || w.fullscreen)
            return AXError::failure;
        Point p = *point;
        // Such an application lands the window offset by World::enhancedMisplacement on both axes
        // while enhanced UI is on.
        if (target.app->enhancedUI && target.app->misplacesWhileEnhanced) {
            p.x += World::enhancedMisplacement;
            p.y += World::enhancedMisplacement;
        }
        // The bounce records the frame before this write changes it.
        if (target.app->bounceBack)
            bounce(w, w.frame);
        // The requested frame is passed through reachableFrame, which may give a different frame
        // than asked for.
        w.frame = world_.reachableFrame(Rect{p, w.frame.size()});
        return AXError::success;
    }
    if (attribute == ax::size) {
        const auto* box = std::get_if<AXValueBox>(&value);
        const auto requested = box ? box->getSize() : std::nullopt;
        if (!requested)
            return AXError::illegalArgument;
        if (w.fixed || w.fullscreen)
            return AXError::failure;
        // Size is first limited by the window's constraints, then the frame is kept reachable; the
        // origin stays where it was.
        const Size s = world_.constrainedSize(w, *requested);
        if (target.app->bounceBack)
            bounce(w, w.frame);
        w.frame = world_.reachableFrame(Rect{w.frame.origin(), s});
        return AXError::success;
    }
    if (attribute == ax::minimized || attribute == ax::fullScreen) {
        const auto on = truth(value);
        if (!on)
            return AXError::illegalArgument;
        if (attribute == ax::minimized) {
            // Minimizing is allowed even for a fixed window; only full screen is refused for one.
            world_.setMinimized(w.number, *on);
        } else {
            if (w.fixed)
                return AXError::failure;
            world_.setFullScreen(w.number, *on);
        }
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

// --- Hit-testing and actions ----------------------------------------------------------

AXElementAtResult SimAccessibility::copyElementAtPosition(const AXElement& systemWide, float x,
                                                          float y) {
    counter_.count("Accessibility.copyElementAtPosition");
    const auto* sw = describe(systemWide);
    // Only the system-wide element may hit-test; any other reference is illegalArgument.
    if (!sw || sw->kind() != ElementKind::systemWide)
        return {AXError::illegalArgument, nullptr};
    if (!world_.granted(Permission::accessibility))
        return {AXError::apiDisabled, nullptr};
    const Point p{x, y};
    const auto hit = world_.hitTest(p);
    // The menu bar and the Dock lie in front of ordinary windows, the desktop behind all.
    const auto system = world_.systemPartAt(p);
    // A window wins where no system part lies, over the desktop, or when its layer is above the
    // part's level; otherwise the menu bar or Dock is returned, and a point over nothing gives
    // noValue.
    const bool windowInFront = hit && (!system || system->part == SystemPart::desktop ||
                                       world_.findWindow(hit->window)->layer > system->level);
    if (!windowInFront) {
        if (!system)
            return {AXError::noValue, nullptr};
        return {AXError::success, systemElement(*system)};
    }
    const SimWindow& w = *world_.findWindow(hit->window);
    SimApp* app = world_.findApp(w.pid);
    // The question goes to the application under the point, on the system-wide
    // reference's timeout.
    if (app && app->unresponsive)
        return {waitForTimeout(*sw), nullptr};
    // Uses the system-wide reference's timeout, not the window's; a slow answer beyond it fails
    // with no late result.
    if (const double latency = app ? app->latency.next() : 0; latency > 0) {
        if (latency > timeoutOf(*sw))
            return {waitForTimeout(*sw), nullptr};
        runLoop_.blockFor(latency);
    }
    // A hit on the window outside its title bar, buttons and content returns the window element
    // itself.
    switch (hit->part) {
    case WindowPart::button:
        return {AXError::success, partElement(w, ElementKind::button, hit->button)};
    case WindowPart::titleBar:
        return {AXError::success, partElement(w, ElementKind::titleBar)};
    case WindowPart::content:
        return {AXError::success, partElement(w, ElementKind::content)};
    case WindowPart::window:
        break;
    }
    return {AXError::success, windowElement(w)};
}

AXError SimAccessibility::performAction(const AXElement& element, std::string_view action) {
    counter_.count("Accessibility.performAction");
    const auto* e = describe(element);
    if (!e)
        return AXError::illegalArgument;
    // Unlike reads and writes, actions are not journaled.
    if (!world_.granted(Permission::accessibility))
        return AXError::apiDisabled;
    double late = 0;
    const Target target = resolve(*e, &late);
    // As with writes, a slow application still performs the action later while the caller is told
    // cannotComplete.
    if (target.error == AXError::cannotComplete && late > 0)
        carryOutLate(late, element,
                     [this, e, name = std::string(action)](const Target& t) { act(*e, t, name); });
    if (target.error != AXError::success)
        return target.error;
    return act(*e, target, action);
}

AXError SimAccessibility::act(const SimElement& element, const Target& target,
                              std::string_view action) {
    const auto* e = &element;
    // Only windows raise and only buttons press; any other pairing, a raise on a part included, is
    // actionUnsupported.
    if (e->kind() == ElementKind::window && action == ax::actionRaise) {
        world_.raiseWindow(target.window->number);
        return AXError::success;
    }
    if (e->kind() != ElementKind::button || action != ax::actionPress)
        return AXError::actionUnsupported;

    // A disabled button takes no press.
    if (e->button() == titlebar::Button::zoom && !World::greenButtonEnabled(*target.window))
        return AXError::cannotComplete;
    // The press does what a click on the button does (without Option).
    world_.pressButton(target.window->number, e->button(), false);
    // Success means the press reached the World; it says nothing about what the button did.
    return AXError::success;
}

} // namespace gridmere::sim

#include "sim/SimPanels.hpp"

#include <algorithm>

namespace gridmere::sim {

class SimPanel;

struct SimPanels::State {
    World& world;
    CallCounter& counter;
    SimRunLoop& runLoop;
    std::vector<SimPanel*> panels; // alive, in creation order
    std::uint32_t hovered = 0;     // the panel window the pointer is over, 0: none
    bool everKey = false;
    bool everMain = false;

    double now() const { return runLoop.now(); }
    Rect toAX(const Rect& cocoa) const { return flippedVertically(cocoa, world.primaryHeight()); }
    // The flip between the two spaces is its own inverse.
    Rect toCocoa(const Rect& ax) const { return toAX(ax); }
    SimPanel* panelFor(std::uint32_t window) const;
};

namespace {

// A value animated from one end to the other over [start, start + duration].
double interpolate(double from, double to, double start, double duration, TimingFunctionName timing,
                   double now) {
    if (duration <= 0 || now >= start + duration)
        return to;
    return from + (to - from) * timingProgress(timing, (now - start) / duration);
}

class SimLayer final : public Layer {
public:
    SimLayer(std::weak_ptr<SimPanels::State> state, const Rect& viewFrame, double panelHeight)
        : state_(std::move(state)), size_(viewFrame.size()),
          // AppKit gives a layer-backed view's layer the anchor (0, 0) and puts it at the
          // view's origin in the (y up) superlayer space.
          position_(flippedVertically(viewFrame, panelHeight).origin()) {}

    Point anchorPoint() const override { return anchor_; }
    void setAnchorPoint(Point anchor) override { anchor_ = anchor; }
    Point position() const override { return position_; }
    void setPosition(Point position) override { position_ = position; }
    Rect frame() const override {
        return {position_.x - anchor_.x * size_.width, position_.y - anchor_.y * size_.height,
                size_.width, size_.height};
    }
    Transform3D transform() const override { return model_; }
    void setTransform(const Transform3D& transform) override { model_ = transform; }
    void addTransformAnimation(const TransformAnimation& animation,
                               const std::string& /*key*/) override {
        // Only "transform" is animated here, so every key shares the one running animation,
        // and a newer one replaces it as under the same key.
        auto state = state_.lock();
        animation_ = Running{animation, state ? state->now() : 0};
    }

    // The transform shown at `now`: the animation's while it runs, else the model's.
    Transform3D presentation(double now) const {
        if (!animation_)
            return model_;
        const auto& a = animation_->animation;
        if (now >= animation_->start + a.duration)
            return model_;
        auto at = [&](double from, double to) {
            return interpolate(from, to, animation_->start, a.duration, a.timing, now);
        };
        return {at(a.from.sx, a.to.sx), at(a.from.sy, a.to.sy), at(a.from.sz, a.to.sz),
                at(a.from.tx, a.to.tx), at(a.from.ty, a.to.ty)};
    }

private:
    struct Running {
        TransformAnimation animation;
        double start = 0;
    };
    std::weak_ptr<SimPanels::State> state_;
    Size size_;
    Point anchor_{0, 0};
    Point position_;
    Transform3D model_;
    std::optional<Running> animation_;
};

} // namespace

class SimPanel final : public Panel {
public:
    SimPanel(std::shared_ptr<SimPanels::State> state, const Rect& contentRect,
             std::uint64_t styleMask, std::weak_ptr<const PanelClass> panelClass)
        : state_(state), class_(std::move(panelClass)), frame_(contentRect), style_(styleMask) {
        state->panels.push_back(this);
    }

    ~SimPanel() override {
        auto state = state_.lock();
        if (!state)
            return;
        // A dropped panel leaves the screen with it.
        removeFromWorld(*state);
        std::erase(state->panels, this);
    }

    void setOpaque(bool opaque) override { opaque_ = opaque; }
    void setBackgroundColor(const Color& color) override { background_ = color; }
    void setHasShadow(bool shadow) override { shadow_ = shadow; }
    void setLevel(int level) override {
        level_ = level;
        if (auto state = state_.lock(); state && visible_) {
            if (auto* w = state->world.findWindow(number_)) {
                w->layer = level;
                state->world.raiseWindow(number_);
            }
        }
    }
    int level() const override { return level_; }
    void setHidesOnDeactivate(bool hides) override { hidesOnDeactivate_ = hides; }
    void setReleasedWhenClosed(bool released) override { releasedWhenClosed_ = released; }
    void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) override {
        becomesKeyOnlyIfNeeded_ = onlyIfNeeded;
    }
    void setCollectionBehavior(std::uint64_t behavior) override { collection_ = behavior; }

    void setContentView(std::shared_ptr<View> view) override {
        content_ = std::move(view);
        layer_.reset(); // a new view comes without the old one's layer
    }
    View* contentView() const override { return content_.get(); }
    void setContentViewWantsLayer(bool wantsLayer) override {
        if (!wantsLayer || !content_) {
            layer_.reset();
            return;
        }
        if (!layer_)
            layer_ = std::make_unique<SimLayer>(state_, content_->frame(), frame_.absHeight());
    }
    Layer* contentViewLayer() override { return layer_.get(); }

    void orderFrontRegardless() override {
        auto state = state_.lock();
        if (!state)
            return;
        state->counter.count("Panels.orderFrontRegardless");
        World& world = state->world;
        if (visible_ && world.findWindow(number_)) {
            world.raiseWindow(number_);
            return;
        }
        SimWindow w = World::makeWindow(world.ownPid(), "", state->toAX(frame_));
        w.number = number_; // a panel keeps its number from one showing to the next
        w.titled = false;
        w.button = GreenButtonKind::none;
        w.listNameFollowsTitle = false;
        w.layer = level_;
        w.passThrough = ignoresMouse_;
        number_ = world.openWindow(std::move(w));
        visible_ = true;
    }
    void orderOut() override {
        auto state = state_.lock();
        if (!state)
            return;
        state->counter.count("Panels.orderOut");
        removeFromWorld(*state);
    }
    bool isVisible() const override { return visible_; }
    // Where the window server has the panel: the system moves a panel off a display that
    // went away, as it does any window, and then its frame says so.
    Rect frame() const override {
        auto state = state_.lock();
        return state ? frameIn(*state) : frame_;
    }
    void setFrameOrigin(Point origin) override { setFrame({origin, frame_.size()}); }
    void setFrame(const Rect& frame) override {
        frame_ = frame;
        auto state = state_.lock();
        if (state && visible_ && state->world.findWindow(number_))
            state->world.moveWindow(number_, state->toAX(frame_));
    }

    void setIgnoresMouseEvents(bool ignores) override {
        ignoresMouse_ = ignores;
        auto state = state_.lock();
        if (!state || !visible_)
            return;
        if (auto* w = state->world.findWindow(number_))
            w->passThrough = ignores;
    }
    bool ignoresMouseEvents() const override { return ignoresMouse_; }

    double alphaValue() const override {
        auto state = state_.lock();
        return state ? alphaAt(state->now()) : alpha_;
    }
    void setAlphaValue(double alpha) override {
        alpha_ = std::clamp(alpha, 0.0, 1.0);
        fade_.reset();
    }
    void animateAlpha(double to, const AnimationGroup& group,
                      std::function<void()> completion) override {
        auto state = state_.lock();
        if (!state)
            return;
        state->counter.count("Panels.animateAlpha");
        const double now = state->now();
        const double from = alphaAt(now);
        alpha_ = std::clamp(to, 0.0, 1.0);
        fade_ = Fade{from, now, std::max(group.duration, 0.0), group.timing};
        // The completion waits for the group's time to pass and then for a turn of the run
        // loop of its own, even for a group without duration.
        // Nothing cancels a completion: the handle is let go.
        if (completion)
            state->runLoop.postAfter(fade_->duration, std::move(completion)).release();
    }

    void makeKeyWindow() override {
        auto state = state_.lock();
        if (!state || !canBecome(true))
            return;
        for (auto* other : state->panels)
            other->key_ = other->main_ = false;
        key_ = true;
        state->everKey = true;
        if (canBecome(false)) {
            main_ = true;
            state->everMain = true;
        }
    }
    bool isKeyWindow() const override { return key_ && visible_; }
    bool isMainWindow() const override { return main_ && visible_; }

    // --- Seen from the adapter -------------------------------------------------------
    std::uint32_t number() const { return visible_ ? number_ : 0; }
    std::shared_ptr<View> content() const { return content_; }
    bool activates() const { return (style_ & panelstyle::nonactivatingPanel) == 0; }
    // The panel's own keyDown, as its class answers it (NSPanel's own: not taken).
    bool classKeyDown(const KeyEvent& event) const {
        auto cls = class_.lock();
        return cls && cls->keyDown(event);
    }
    bool becomesKeyOnClick() const { return !becomesKeyOnlyIfNeeded_; }

    PanelLook look(const SimPanels::State& state) const {
        PanelLook look;
        look.window = number_;
        look.level = level_;
        look.frameAX = state.toAX(frameIn(state));
        look.alpha = alphaAt(state.now());
        look.opaque = opaque_;
        look.hasShadow = shadow_;
        look.background = background_;
        look.content = content_.get();
        look.time = state.now();
        if (!content_)
            return look;
        look.contentFrame = content_->frame();
        look.anchor = look.contentFrame.center();
        if (layer_) {
            // The layer's frame and anchor, flipped from its y-up space into the panel's.
            const double height = frame_.absHeight();
            const Rect f = layer_->frame();
            look.contentFrame = flippedVertically(f, height);
            const Point a = layer_->anchorPoint();
            look.anchor = flippedVertically(
                Point{f.minX() + a.x * f.absWidth(), f.minY() + a.y * f.absHeight()}, height);
            const Transform3D shown = layer_->presentation(state.now());
            look.scale = shown.sx;
            // The layer's space is y up, the panel's y down.
            look.offset = {shown.tx, -shown.ty};
        }
        return look;
    }

private:
    struct Fade {
        double from = 0;
        double start = 0;
        double duration = 0;
        TimingFunctionName timing = TimingFunctionName::defaultTiming;
    };

    double alphaAt(double now) const {
        if (!fade_)
            return alpha_;
        return interpolate(fade_->from, alpha_, fade_->start, fade_->duration, fade_->timing, now);
    }

    // Asks the panel's class; without one, a panel answers as NSPanel does: a titled panel
    // may become key and main, a borderless one neither.
    bool canBecome(bool key) const {
        if (auto cls = class_.lock())
            return key ? cls->canBecomeKey() : cls->canBecomeMain();
        return (style_ & panelstyle::titled) != 0;
    }

    // The frame in Cocoa coordinates: the shown panel's window's, else the one last set.
    Rect frameIn(const SimPanels::State& state) const {
        if (visible_)
            if (const auto* w = state.world.findWindow(number_))
                return state.toCocoa(w->frame);
        return frame_;
    }

    void removeFromWorld(SimPanels::State& state) {
        // A panel shown again comes back where the system last had it.
        frame_ = frameIn(state);
        if (visible_ && state.world.findWindow(number_))
            state.world.closeWindow(number_);
        if (state.hovered == number_)
            state.hovered = 0;
        visible_ = key_ = main_ = false;
    }

    std::weak_ptr<SimPanels::State> state_;
    std::weak_ptr<const PanelClass> class_;
    Rect frame_;
    std::uint64_t style_ = 0;
    int level_ = windowlevel::normal;
    bool opaque_ = true;
    Color background_ = Color::white();
    bool shadow_ = true;
    bool hidesOnDeactivate_ = false;
    bool releasedWhenClosed_ = true;
    bool becomesKeyOnlyIfNeeded_ = false;
    std::uint64_t collection_ = 0;
    std::shared_ptr<View> content_;
    std::unique_ptr<SimLayer> layer_;
    std::uint32_t number_ = 0;
    bool visible_ = false;
    bool ignoresMouse_ = false;
    bool key_ = false;
    bool main_ = false;
    double alpha_ = 1;
    std::optional<Fade> fade_;
};

SimPanel* SimPanels::State::panelFor(std::uint32_t window) const {
    if (window == 0)
        return nullptr;
    for (auto* p : panels)
        if (p->number() == window)
            return p;
    return nullptr;
}

SimPanels::SimPanels(World& world, CallCounter& counter, SimRunLoop& runLoop)
    : state_(std::make_shared<State>(State{world, counter, runLoop, {}, 0, false, false})) {}

SimPanels::~SimPanels() = default;

std::unique_ptr<Panel> SimPanels::makePanel(const Rect& contentRectCocoa, std::uint64_t styleMask,
                                            BackingStore /*backing*/, bool /*defer*/,
                                            std::weak_ptr<const PanelClass> panelClass) {
    state_->counter.count("Panels.makePanel");
    return std::make_unique<SimPanel>(state_, contentRectCocoa, styleMask, std::move(panelClass));
}

namespace {

// The event's location in the content view's own coordinates.
MouseEvent localEvent(const PanelLook& look, const View& view, Point p, double now) {
    return {{p.x - look.frameAX.minX() - view.frame().minX(),
             p.y - look.frameAX.minY() - view.frame().minY()},
            now};
}

} // namespace

void SimPanels::pointerMoved(Point p, std::uint32_t window) {
    auto& s = *state_;
    const double now = s.now();
    SimPanel* over = s.panelFor(window);
    const std::uint32_t number = over ? window : 0;
    if (s.hovered != number) {
        if (auto* left = s.panelFor(s.hovered))
            if (auto view = left->content())
                view->mouseExited(localEvent(left->look(s), *view, p, now));
        s.hovered = number;
        if (over)
            if (auto view = over->content())
                view->mouseEntered(localEvent(over->look(s), *view, p, now));
    }
    // The panel may have gone while its view heard of the pointer.
    over = s.panelFor(number);
    if (over)
        if (auto view = over->content())
            view->mouseMoved(localEvent(over->look(s), *view, p, now));
}

void SimPanels::mouseDown(Point p, std::uint32_t window, int clickCount) {
    auto& s = *state_;
    SimPanel* panel = s.panelFor(window);
    if (!panel)
        return;
    const bool wasActive = s.world.isActive(s.world.ownPid());
    if (panel->activates() && !wasActive)
        s.world.activate(s.world.ownPid());
    if (panel->becomesKeyOnClick())
        panel->makeKeyWindow();
    // Held for the call: the view may drop its panel's content while it handles the click.
    auto view = panel->content();
    if (!view)
        return;
    MouseEvent event = localEvent(panel->look(s), *view, p, s.now());
    event.clickCount = clickCount;
    if (wasActive || view->acceptsFirstMouse(event))
        view->mouseDown(event);
}

void SimPanels::scrollWheel(Point p, std::uint32_t window, Point delta) {
    auto& s = *state_;
    SimPanel* panel = s.panelFor(window);
    if (!panel)
        return;
    if (auto view = panel->content()) {
        const MouseEvent local = localEvent(panel->look(s), *view, p, s.now());
        view->scrollWheel({local.location, delta, local.timestamp});
    }
}

std::optional<std::uint32_t> SimPanels::keyPanel() const {
    for (auto* p : state_->panels)
        if (p->isKeyWindow())
            return p->number();
    return std::nullopt;
}

bool SimPanels::keyDown(const KeyEvent& event) {
    for (auto* p : state_->panels)
        if (p->isKeyWindow()) {
            // The responder chain: the content view first, then the panel itself.
            if (auto view = p->content(); view && view->keyDown(event))
                return true;
            return p->classKeyDown(event);
        }
    return false;
}

std::vector<PanelLook> SimPanels::visiblePanels() const {
    std::vector<PanelLook> looks;
    const auto& windows = state_->world.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto* p = state_->panelFor(it->number))
            looks.push_back(p->look(*state_));
    return looks;
}

std::optional<PanelLook> SimPanels::look(std::uint32_t window) const {
    if (auto* p = state_->panelFor(window))
        return p->look(*state_);
    return std::nullopt;
}

std::vector<std::shared_ptr<View>> SimPanels::visibleContent() const {
    std::vector<std::shared_ptr<View>> views;
    for (const auto& w : state_->world.windows())
        if (auto* p = state_->panelFor(w.number))
            if (auto view = p->content())
                views.push_back(std::move(view));
    return views;
}

std::size_t SimPanels::panelCount() const {
    return state_->panels.size();
}

bool SimPanels::everKey() const {
    return state_->everKey;
}

bool SimPanels::everMain() const {
    return state_->everMain;
}

} // namespace gridmere::sim

// The HotKeys port: Carbon's RegisterEventHotKey, the one system-wide hot key API that needs no
// permission. One handler on the application event target hears every press and finds the
// registration by the id each hot key was registered with.

#include "macos/MacPorts.hpp"
#include "macos/sdk/Frameworks.h"

#include <map>

namespace gridmere::macos {

namespace {

// The signature Carbon hands back with every press of one of Gridmere's hot keys: 'Grdm'.
constexpr OSType hotKeySignature = 0x4772646D;

// The port passes Carbon's refusal on as it is: its codes must be Carbon's.
static_assert(hotkeystatus::exists == eventHotKeyExistsErr && hotkeystatus::noErr == noErr);

// The highest virtual key code a keyboard reports (kVK_* run from 0x00 to 0x7F).
constexpr std::uint16_t lastKeyCode = 0x7F;

UInt32 carbonModifiers(std::uint32_t modifiers) {
    UInt32 carbon = 0;
    if (modifiers & hotkeymod::command)
        carbon |= cmdKey;
    if (modifiers & hotkeymod::shift)
        carbon |= shiftKey;
    if (modifiers & hotkeymod::option)
        carbon |= optionKey;
    if (modifiers & hotkeymod::control)
        carbon |= controlKey;
    return carbon;
}

} // namespace

struct MacHotKeys::State {
    EventHandlerRef handler = nullptr;
    std::map<UInt32, std::function<void()>> pressed; // by hot key id
    UInt32 nextId = 1;
    std::weak_ptr<State> weak; // this state, for the work a press posts to the main queue

    // Carbon's handler for kEventHotKeyPressed, on the main thread while the run loop dispatches
    // the event. The registered handler runs on a later turn: it may unregister itself or
    // others, which must not happen while Carbon is still delivering.
    static OSStatus hotKeyPressed(EventHandlerCallRef, ::EventRef event, void* context) {
        EventHotKeyID hotKeyId{};
        const OSStatus status = GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID,
                                                  nullptr, sizeof(hotKeyId), nullptr, &hotKeyId);
        if (status != noErr)
            return status;
        if (hotKeyId.signature != hotKeySignature)
            return eventNotHandledErr; // someone else's: let it go on to their handler
        auto* state = static_cast<State*>(context);
        postToMain([weak = state->weak, id = hotKeyId.id] {
            const auto live = weak.lock();
            if (!live)
                return;
            const auto it = live->pressed.find(id);
            if (it == live->pressed.end())
                return;                // unregistered before the main queue came round
            auto handler = it->second; // the handler may unregister itself
            if (handler)
                handler();
        });
        return noErr;
    }
};

MacHotKeys::MacHotKeys() : state_(std::make_shared<State>()) {
    state_->weak = state_;
}

MacHotKeys::~MacHotKeys() {
    // The handler's context is the state: it stays alive (state_ is released only after this
    // body) until Carbon has let go of the handler.
    if (state_->handler)
        RemoveEventHandler(state_->handler);
}

HotKeyRegistration MacHotKeys::registerHotKey(const HotKey& key, std::function<void()> pressed) {
    if ((key.modifiers & ~hotkeymod::all) != 0 || key.keyCode > lastKeyCode)
        return {hotkeystatus::invalid, {}};
    // The handler goes in with the first hot key, so an application that never registers one
    // never has its keyboard events pass through Gridmere.
    if (!state_->handler) {
        const EventTypeSpec spec{kEventClassKeyboard, kEventHotKeyPressed};
        const OSStatus installed =
            InstallEventHandler(GetApplicationEventTarget(), &State::hotKeyPressed, 1, &spec,
                                state_.get(), &state_->handler);
        if (installed != noErr) {
            state_->handler = nullptr;
            return {installed, {}};
        }
    }
    const UInt32 id = state_->nextId++;
    EventHotKeyRef ref = nullptr;
    const OSStatus status = RegisterEventHotKey(key.keyCode, carbonModifiers(key.modifiers),
                                                EventHotKeyID{hotKeySignature, id},
                                                GetApplicationEventTarget(), 0, &ref);
    if (status != noErr || !ref)
        return {status != noErr ? status : hotkeystatus::invalid, {}};
    state_->pressed.emplace(id, std::move(pressed));
    std::weak_ptr<State> state = state_;
    return {noErr, Registration([state, ref, id] {
                UnregisterEventHotKey(ref);
                if (auto live = state.lock())
                    live->pressed.erase(id);
            })};
}

} // namespace gridmere::macos

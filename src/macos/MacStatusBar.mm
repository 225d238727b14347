// The StatusBar port: Gridmere's item in the menu bar and its menu, rebuilt each time it opens.
//
// An accessory application has no Dock icon and no menu of its own: its status item is the
// only way in. The user may Command-drag the item out of the menu bar; the system then hides
// it and remembers that. The item is shown again at every launch, so that such a removal lasts
// until Gridmere is next opened rather than for good, and the removal is written to the log
// with how to get the item back.

#import "macos/Cocoa.h"
#include "macos/MacObjects.h"
#include "macos/MacPorts.hpp"

#include <map>

// A menu item's target: runs the row's action. Menu items hold their targets weakly, so the
// item also keeps it as its represented object.
@interface GMMenuAction : NSObject
- (instancetype)initWithAction:(std::function<void()>)action;
- (void)perform:(id)sender;
@end

@implementation GMMenuAction {
    std::function<void()> _action;
}
- (instancetype)initWithAction:(std::function<void()>)action {
    if ((self = [super init]))
        _action = std::move(action);
    return self;
}
- (void)perform:(id)sender {
    (void)sender;
    // The port promises the action after the menu has closed: on the next turn of the loop.
    if (_action)
        gridmere::macos::postToMain(_action);
}
@end

// The menu's delegate and the item's observer. (It does not declare NSMenuDelegate: GNUstep's
// protocol requires methods a Mac's leaves optional. The menu is handed it with a cast.)
@interface GMStatusMenu : NSObject
- (instancetype)initWithDescription:(gridmere::StatusItemDescription)description
                               menu:(NSMenu*)menu
                                log:(gridmere::Log*)log;
- (void)rebuild;
@property(readonly) BOOL open;
@end

@implementation GMStatusMenu {
    gridmere::StatusItemDescription _description;
    NSMenu* __weak _menu;
    gridmere::Log* _log;
}

- (instancetype)initWithDescription:(gridmere::StatusItemDescription)description
                               menu:(NSMenu*)menu
                                log:(gridmere::Log*)log {
    if ((self = [super init])) {
        _description = std::move(description);
        _menu = menu;
        _log = log;
    }
    return self;
}

- (void)menuNeedsUpdate:(NSMenu*)menu {
    (void)menu;
    if (_description.menuWillOpen)
        _description.menuWillOpen();
    [self rebuild];
}

- (void)menuWillOpen:(NSMenu*)menu {
    (void)menu;
    _open = YES;
}

- (void)menuDidClose:(NSMenu*)menu {
    (void)menu;
    _open = NO;
}

- (void)rebuild {
    NSMenu* menu = _menu;
    [menu removeAllItems];
    if (!_description.menuContent)
        return;
    for (const gridmere::MenuItem& row : _description.menuContent()) {
        if (row.kind == gridmere::MenuItemKind::separator) {
            [menu addItem:[NSMenuItem separatorItem]];
            continue;
        }
        NSMenuItem* item =
            [[NSMenuItem alloc] initWithTitle:gridmere::macos::nsString(row.title)
                                       action:nullptr
                                keyEquivalent:gridmere::macos::nsString(row.keyEquivalent)];
        [item setKeyEquivalentModifierMask:row.keyModifiers];
        if (row.kind == gridmere::MenuItemKind::text) {
            item.enabled = NO;
        } else {
            GMMenuAction* action = [[GMMenuAction alloc] initWithAction:row.action];
            item.target = action;
            item.action = @selector(perform:);
            item.representedObject = action;
            item.enabled = YES;
        }
        if (row.kind == gridmere::MenuItemKind::checkmark)
            item.state = row.checked ? NSControlStateValueOn : NSControlStateValueOff;
        [menu addItem:item];
    }
}

- (void)observeValueForKeyPath:(NSString*)keyPath
                      ofObject:(id)object
                        change:(NSDictionary*)change
                       context:(void*)context {
    (void)keyPath;
    (void)change;
    (void)context;
    NSStatusItem* item = object;
    if (!item.visible && _log)
        _log->nslog("Gridmere's menu-bar item was removed from the menu bar; open Gridmere "
                    "again to bring it back.");
}

@end

namespace gridmere::macos {

struct MacStatusBar::State {
    explicit State(Log& log) : log(log) {}
    struct Item {
        NSStatusItem* statusItem;
        GMStatusMenu* menu;
    };
    Log& log;
    std::map<StatusItemID, Item> items;
    StatusItemID nextID = 1;
};

MacStatusBar::MacStatusBar(Log& log) : state_(std::make_unique<State>(log)) {}

MacStatusBar::~MacStatusBar() {
    while (!state_->items.empty())
        removeStatusItem(state_->items.begin()->first);
}

std::optional<StatusItemID> MacStatusBar::addStatusItem(StatusItemDescription description) {
    NSStatusItem* statusItem =
        [[NSStatusBar systemStatusBar] statusItemWithLength:NSVariableStatusItemLength];
    if (!statusItem)
        return std::nullopt;
    statusItem.behavior = NSStatusItemBehaviorRemovalAllowed;
    statusItem.visible = YES;

    NSString* title = nsString(description.title);
    NSImage* image = [NSImage imageWithSystemSymbolName:nsString(description.symbolName)
                               accessibilityDescription:title];
    if (image) {
        [image setTemplate:YES]; // "template" is a keyword in Objective-C++
        statusItem.button.image = image;
    } else {
        statusItem.button.title = title;
    }
    statusItem.button.toolTip = title;

    NSMenu* menu = [[NSMenu alloc] initWithTitle:title];
    menu.autoenablesItems = NO;
    GMStatusMenu* controller = [[GMStatusMenu alloc] initWithDescription:std::move(description)
                                                                    menu:menu
                                                                     log:&state_->log];
    menu.delegate = (id<NSMenuDelegate>)controller;
    statusItem.menu = menu;
    [statusItem addObserver:controller
                 forKeyPath:@"visible"
                    options:NSKeyValueObservingOptionNew
                    context:nullptr];

    const StatusItemID id = state_->nextID++;
    state_->items.emplace(id, State::Item{statusItem, controller});
    return id;
}

void MacStatusBar::removeStatusItem(StatusItemID id) {
    auto it = state_->items.find(id);
    if (it == state_->items.end())
        return;
    NSStatusItem* statusItem = it->second.statusItem;
    [statusItem removeObserver:it->second.menu forKeyPath:@"visible"];
    [statusItem.menu cancelTracking];
    [[NSStatusBar systemStatusBar] removeStatusItem:statusItem];
    state_->items.erase(it);
}

void MacStatusBar::menuContentChanged(StatusItemID id) {
    auto it = state_->items.find(id);
    if (it != state_->items.end() && it->second.menu.open)
        [it->second.menu rebuild];
}

} // namespace gridmere::macos

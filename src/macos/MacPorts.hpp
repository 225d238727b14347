/*
 * Declares the Mac adapter class for each port interface from Platform.hpp, plus postToMain. Each
 * class overrides its port's virtual methods. Most hold no data members, while MacLog, MacEvents,
 * MacHotKeys and MacStatusBar keep theirs behind a forward-declared State, and MacFileSystem keeps
 * an optional root. MacPanels and MacStatusBar take references to another adapter at construction,
 * so MacDesktop builds the RunLoop and Log adapters before them.
 */
#pragma once

// The real Mac's adapter of every port, one class per port, each implemented in its own
// Objective-C++ file (MacRunLoop.mm, MacAccessibility.mm, ...). This header is plain C++, so
// that MacDesktop and the contract suite see the adapters without Objective-C: whatever holds
// Cocoa objects lives behind each class's own State.

#include "platform/Platform.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>

namespace gridmere::macos {

// Work for the main thread from any thread, in posting order (the main operation queue, which
// the main run loop serves in its common modes).
void postToMain(std::function<void()> work);

class MacRunLoop final : public RunLoop {
public:
    double uptime() override;
    std::chrono::system_clock::time_point currentDate() override;
    bool isMainThread() override;
    Registration scheduleTimer(double interval, bool repeats, RunLoopMode mode,
                               std::function<void()> block) override;
    void post(std::function<void()> work) override;
    Registration postAfter(double delay, std::function<void()> work) override;
};

// Besides the port's calls, this adapter keeps a private isOwn test for elements that belong to
// the running process.
class MacAccessibility final : public Accessibility {
public:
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

private:
    // Whether the element belongs to this process: the accessibility server would route the
    // call back to this main thread, which is busy making it.
    bool isOwn(const AXElement& element);
};

class MacWindowList final : public WindowList {
public:
    std::optional<PlistValue> copyWindowInfo(std::uint32_t options,
                                             std::uint32_t relativeToWindow) override;
};

class MacDisplays final : public Displays {
public:
    std::uint32_t activeDisplayList(std::span<DisplayID> out) override;
    DisplayID mirrorsDisplay(DisplayID display) override;
    std::optional<std::string> uuidString(DisplayID display) override;
    Rect bounds(DisplayID display) override;
    std::size_t pixelsWide(DisplayID display) override;
    std::size_t pixelsHigh(DisplayID display) override;
    std::uint32_t vendorNumber(DisplayID display) override;
    std::uint32_t modelNumber(DisplayID display) override;
    std::uint32_t serialNumber(DisplayID display) override;
    bool isBuiltin(DisplayID display) override;
    Registration registerReconfigurationCallback(DisplayReconfigurationCallback callback) override;
};

class MacScreens final : public Screens {
public:
    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;
    Registration addScreenParametersObserver(std::function<void()> block) override;
};

class MacPreferences final : public Preferences {
public:
    std::optional<PlistValue> object(const std::string& key) override;
    void setBool(const std::string& key, bool value) override;
    void setObject(const std::string& key, const PlistValue& value) override;
};

// The root is fixed at construction, so every path this adapter answers follows the same choice
// for its whole life.
class MacFileSystem final : public FileSystem {
public:
    // With a root, the application-support folder is the one a home folder at `root` would
    // have (the contract suite's files stay in its test folder); without, the user's.
    explicit MacFileSystem(std::optional<std::filesystem::path> root = std::nullopt)
        : root_(std::move(root)) {}
    std::filesystem::path applicationSupportDirectory() override;
    FileReadResult readFile(const std::filesystem::path& path) override;
    FileResult writeFileAtomically(const std::filesystem::path& path,
                                   const std::string& contents) override;
    FileResult createDirectories(const std::filesystem::path& path) override;
    FileResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    bool exists(const std::filesystem::path& path) override;
    std::optional<FileStamp> stamp(const std::filesystem::path& path) override;

private:
    // Holds no value when the user's own folders are meant.
    std::optional<std::filesystem::path> root_;
};

class MacLog final : public Log {
public:
    MacLog();
    ~MacLog() override;
    void nslog(std::string_view message) override;
    void unified(std::string_view subsystem, std::string_view category, LogLevel level,
                 std::string_view message) override;

private:
    // State is only declared here, so this header needs no Cocoa types. Because it is incomplete
    // in this header, the constructor and destructor are declared here and defined where State is
    // complete, as std::unique_ptr requires.
    struct State;
    std::unique_ptr<State> state_;
};

class MacWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> runningApplication(std::int32_t pid) override;
    std::int32_t ownProcessId() override;
    std::string ownBundleIdentifier() override;
    bool openURL(const std::string& url) override;
    ImageRef applicationIcon(std::int32_t pid) override;
    ImageRef genericApplicationIcon() override;
};

class MacPermissions final : public Permissions {
public:
    bool preflightListenEventAccess() override;
    bool requestListenEventAccess() override;
    bool preflightScreenCaptureAccess() override;
    bool requestScreenCaptureAccess() override;
};

class MacPanels final : public Panels {
public:
    // Holds the reference, not a copy, so the RunLoop passed in must outlive this adapter;
    // MacDesktop passes its own runLoop_, which it declares earlier.
    explicit MacPanels(RunLoop& runLoop) : runLoop_(runLoop) {}
    std::unique_ptr<Panel> makePanel(const Rect& contentRectCocoa, std::uint64_t styleMask,
                                     BackingStore backing, bool defer,
                                     std::weak_ptr<const PanelClass> panelClass) override;

private:
    RunLoop& runLoop_; // the canvases' clock
};

class MacEvents final : public Events {
public:
    MacEvents();
    ~MacEvents() override;
    Point mouseLocation() override;
    Registration addGlobalMonitor(EventMask mask, std::function<void(EventRef)> handler) override;
    std::optional<EventTap> tapCreate(EventTapLocation location, EventTapPlacement placement,
                                      EventTapOptions options, EventMask mask,
                                      EventTapCallback callback) override;
    RunLoopSourceRef machPortCreateRunLoopSource(EventTapRef tap) override;
    Registration runLoopAddSource(RunLoopSourceRef source, RunLoopMode mode) override;
    void tapEnable(EventTapRef tap, bool enable) override;
    std::uint64_t eventGetFlags(EventRef event) override;
    Point eventGetLocation(EventRef event) override;
    std::uint16_t eventGetKeyCode(EventRef event) override;

private:
    struct State;
    // A shared_ptr, unlike MacLog's unique_ptr, so more than one owner can hold this State. Its
    // deleter is fixed when it is created, so destruction does not need State to be complete here.
    std::shared_ptr<State> state_;
};

class MacHotKeys final : public HotKeys {
public:
    MacHotKeys();
    ~MacHotKeys() override;
    HotKeyRegistration registerHotKey(const HotKey& key, std::function<void()> pressed) override;

private:
    struct State;
    // Like MacEvents, the State is shared-owned, and the constructor and destructor are declared
    // out of line.
    std::shared_ptr<State> state_;
};

class MacApplication final : public Application {
public:
    std::vector<ApplicationWindow> windows() override;
    void terminate() override;
};

class MacStatusBar final : public StatusBar {
public:
    // The Log must outlive this adapter; MacDesktop passes its log_, which it declares before
    // statusBar_.
    explicit MacStatusBar(Log& log);
    ~MacStatusBar() override;
    std::optional<StatusItemID> addStatusItem(StatusItemDescription item) override;
    void removeStatusItem(StatusItemID item) override;
    void menuContentChanged(StatusItemID item) override;

private:
    struct State;
    // Sole ownership, as in MacLog, with the destructor defined where State is complete.
    std::unique_ptr<State> state_;
};

class MacWindowCapture final : public WindowCapture {
public:
    WindowImageFunction lookupCreateImage() override;
};

class MacImages final : public Images {
public:
    std::unique_ptr<BitmapContext> createBitmapContext(std::size_t width,
                                                       std::size_t height) override;
    ImageRef makeImage(BitmapRef bitmap, Size size) override;
};

class MacBackgroundWork final : public BackgroundWork {
public:
    // The job returns another callable, so a job can hand back further work once it finishes.
    void run(WorkPriority priority, std::function<std::function<void()>()> job) override;
};

} // namespace gridmere::macos

#pragma once
// The display behind the window manager. The headless backend keeps everything in memory; the
// X11 backend shows each visible top-level window as an X window and feeds X input back as
// mouse and keyboard events.
//
// The window manager calls the notifications with its state lock held: a backend must not call
// back into the window functions from them. Input goes the other way through PostInputEvent
// (user/Input.h), from any thread.

#include "win/Types.h"

#include "gdi/Surface.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vela::ui {

struct MonitorDesc {
    RECT rect{};
    RECT work{};
    bool primary = false;
    std::wstring deviceName;
};

// What a top-level window is to the desktop, for window managers and task bars.
enum class WindowKind { Normal, Dialog, Menu, ToolTip, DropDown };

// What the backend needs to know of a top-level window to show it.
struct TopLevelInfo {
    HWND hwnd = nullptr;
    RECT screenRect{};
    bool visible = false;    // shown and not minimised
    bool minimized = false;  // shown as an icon
    bool fullScreen = false;  // captionless and covering a whole monitor, not maximised
    bool maximized = false;
    bool popup = false;      // menus, tool tips, drop-downs: no decoration, not managed
    bool modal = false;      // a dialog a modal loop runs: kept above the windows it blocks
    bool noActivate = false;  // shown without activation: not to be given the focus when shown
    bool takesFocus = true;   // false: never given the focus (a part of another window's picture)
    bool listed = true;       // on the desktop's task bar, as an application's own window
    bool fixedSize = false;   // the person cannot resize it: the desktop keeps it at its size
    bool maximizable = false;  // a fixed window the desktop may still maximise
    bool captionless = false;
    WindowKind kind = WindowKind::Normal;
    HWND owner = nullptr;
    HICON icon = nullptr; // the big icon, else the small one, the window's or its class's
    std::wstring title;
    const Surface* surface = nullptr;
    bool layeredKey = false;
    COLORREF colorKey = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    virtual std::vector<MonitorDesc> Monitors() const = 0;

    // The surface of a top-level window of that size, cleared to 0 and costing no memory until
    // drawn on. A backend may give memory it can show as it is, so that the window's first show
    // copies nothing.
    virtual Surface WindowSurface(int width, int height) { return Surface::Mapped(width, height); }
    // What the window system does to its windows and the pointer, told to the desktop. Pure
    // virtual: a backend that does not carry one of them out does not build.
    virtual void WindowChanged(const TopLevelInfo&) = 0;
    virtual void WindowDestroyed(HWND) = 0;
    // Pixels of rect (window coordinates) of the top-level window's surface changed.
    virtual void WindowPixelsChanged(const TopLevelInfo&, const RECT&) = 0;
    // The GUI thread is about to draw on rect (window coordinates) of the top-level window's
    // surface, and has done so (each WindowDrawing is followed by one WindowDrawn, after the
    // pixels changed are told). A backend that shows the surface's own memory may move the
    // surface to memory of its own holding the same pixels, here and only here.
    virtual void WindowDrawing(HWND, Surface&, const RECT&) {}
    virtual void WindowDrawn(HWND) {}
    virtual void RaiseWindow(HWND) = 0;
    // The pointer goes to the screen point, as if the person had moved it there.
    virtual void SetCursorPos(POINT) = 0;
    virtual void Beep() = 0;
    // How many beeps the backend has given; the headless backend counts them so that tests can
    // see a control refuse input.
    virtual unsigned BeepCount() const { return 0; }

    // The program put text on the clipboard: the desktop's clipboard offers it to other programs.
    virtual void ClipboardSet(const std::wstring& text) = 0;
    // The text another program holds on the desktop's clipboard (empty when none holds any); no
    // value when the program's own clipboard is the current one (it set the last text, or the
    // backend has no desktop clipboard).
    virtual std::optional<std::wstring> ClipboardOfOthers() = 0;

    // The bounding rectangle of every monitor.
    RECT VirtualScreen() const;
};

// What a backend's own thread tells a top-level window about the desktop, posted to it and
// carried out by DefWindowProc on the window's thread: the window manager placed the window
// (wParam kBackendPlaced; lParam unused, the rectangle is asked with TakeBackendPlacement), or
// gave it the input focus (kBackendFocused), or maximised or restored it.
UINT BackendNoticeMessage();
constexpr WPARAM kBackendPlaced = 1;
constexpr WPARAM kBackendFocused = 2;
// The window manager maximised the window, or gave it back its normal size; the rectangle comes
// as a placement of its own.
constexpr WPARAM kBackendMaximized = 3;
constexpr WPARAM kBackendRestored = 4;
void PostBackendPlacement(HWND hwnd, const RECT& screenRect);
// A backend's own thread: the desktop shows these top-level windows in this order, top first (a
// window manager stacked them so). The window system takes the order for them, each in one of the
// places they hold among its own windows, so that its hit test and its choices follow what the
// person sees; unless stale(), asked under the window system's lock, says that a raise the window
// system asked has not yet reached the desktop (a newer order comes once it has).
void TakeBackendStacking(const std::vector<HWND>& topFirst, const std::function<bool()>& stale);
bool TakeBackendPlacement(HWND hwnd, RECT& screenRect);
// A placement posted to the window and not yet taken by it.
bool BackendPlacementPending(HWND hwnd);

Backend& GetBackend();
// Replaces the backend (tests, start-up). Windows already shown are not moved to the new one.
void SetBackend(std::unique_ptr<Backend> backend);

std::unique_ptr<Backend> CreateHeadlessBackend(std::vector<MonitorDesc> monitors = {});
// Null when the display cannot be opened or X11 support was not built.
std::unique_ptr<Backend> CreateX11Backend(const char* displayName = nullptr);

// Sends a synthetic left click to the X window of a top-level window, at a point of the window
// (smoke tests of the X11 input path); false when the backend is not X11.
bool X11SendClick(HWND hwnd, POINT windowPoint);
// The X window showing a top-level window (0 when none, or not X11).
unsigned long X11WindowOf(HWND hwnd);
// Waits until everything shown so far has reached the X server and the server has drawn it.
bool X11Flush();
// Whether pixels go to the server through MIT-SHM shared memory.
bool X11UsesSharedMemory();

// Chooses the backend the program runs on: VELA_UI_BACKEND=headless|x11 forces one, otherwise
// X11 when DISPLAY is set and can be opened, headless otherwise. Returns its name.
std::string SelectDefaultBackend();

} // namespace vela::ui

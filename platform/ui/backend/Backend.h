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

#include <memory>
#include <string>
#include <vector>

namespace vela::ui {

struct MonitorDesc {
    RECT rect{};
    RECT work{};
    bool primary = false;
    std::wstring deviceName;
};

// What the backend needs to know of a top-level window to show it.
struct TopLevelInfo {
    HWND hwnd = nullptr;
    RECT screenRect{};
    bool visible = false;
    bool popup = false;      // menus, tool tips, drop-downs: no decoration, not managed
    bool captionless = false;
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

    virtual void WindowChanged(const TopLevelInfo&) {}
    virtual void WindowDestroyed(HWND) {}
    // Pixels of rect (window coordinates) of the top-level window's surface changed.
    virtual void WindowPixelsChanged(const TopLevelInfo&, const RECT&) {}
    virtual void RaiseWindow(HWND) {}
    virtual void SetCursorPos(POINT) {}
    virtual void Beep() {}
    // How many beeps the backend has given; the headless backend counts them so that tests can
    // see a control refuse input.
    virtual unsigned BeepCount() const { return 0; }

    // The bounding rectangle of every monitor.
    RECT VirtualScreen() const;
};

Backend& GetBackend();
// Replaces the backend (tests, start-up). Windows already shown are not moved to the new one.
void SetBackend(std::unique_ptr<Backend> backend);

std::unique_ptr<Backend> CreateHeadlessBackend(std::vector<MonitorDesc> monitors = {});
// Null when the display cannot be opened or X11 support was not built.
std::unique_ptr<Backend> CreateX11Backend(const char* displayName = nullptr);

// Sends a synthetic left click to the X window of a top-level window, at a point of the window
// (smoke tests of the X11 input path); false when the backend is not X11.
bool X11SendClick(HWND hwnd, POINT windowPoint);

// Chooses the backend the program runs on: VELA_UI_BACKEND=headless|x11 forces one, otherwise
// X11 when DISPLAY is set and can be opened, headless otherwise. Returns its name.
std::string SelectDefaultBackend();

} // namespace vela::ui

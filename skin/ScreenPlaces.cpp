/*
 * Lists the monitors into a numbered map, then answers rectangles from that map or from a window,
 * returning false when a lookup fails.
 */
#include "ScreenPlaces.h"

#include "win/User.h"

namespace {

BOOL NumberMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM user)
{
    auto* monitors = reinterpret_cast<MonitorMap*>(user);
    // The size before the insertion is the next free number, so the first monitor gets 0 and the
    // second 1.
    const int number = static_cast<int>(monitors->size());
    (*monitors)[number] = monitor;
    return TRUE;
}

}  // namespace

MonitorMap NumberMonitors()
{
    MonitorMap monitors;
    HDC screen = ::GetDC(nullptr);
    ::EnumDisplayMonitors(screen, nullptr, &NumberMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (screen != nullptr)
        ::ReleaseDC(nullptr, screen);
    return monitors;
}

bool NumberedMonitorRect(const MonitorMap& monitors, int index, RECT& rect)
{
    auto found = monitors.find(index);
    if (found == monitors.end() || found->second == nullptr)
        return false;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A map kept after a monitor was removed can hold a dead handle; the call then fails and rect
    // stays untouched.
    if (!::GetMonitorInfoW(found->second, &info))
        return false;
    rect = info.rcMonitor;
    return true;
}

bool MadeWindowRect(HWND window, RECT& rect)
{
    return window != nullptr && ::IsWindow(window) && ::GetWindowRect(window, &rect);
}

/*
 * Works out the rectangles for spreading a dialog over its monitor and for putting it back.
 * Entering keeps the old window rectangle and leaving returns it; neither moves a window, so the
 * caller has to apply the result.
 */
#include "ManageFullScreen.h"

#include "win/System.h"
#include "win/User.h"

namespace {

RECT WholeScreen()
{
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace

CManageFullScreen::CManageFullScreen() : workArea(WholeScreen())
{}

void CManageFullScreen::EnterDialogOverMonitor(const RECT& windowRect)
{
    dialogOverMonitor = true;
    savedRect = windowRect;
    POINT centre{(savedRect.left + savedRect.right) / 2, (savedRect.top + savedRect.bottom) / 2};
    HMONITOR monitor = MonitorFromPoint(centre, MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info))
        monitorRect = info.rcMonitor;
    else
        monitorRect = WholeScreen();
    // Every coordinate of the dialog's own layout and painting is measured from this area now.
    workArea = monitorRect;
    maximised = true;
}

RECT CManageFullScreen::LeaveDialogOverMonitor()
{
    dialogOverMonitor = false;
    maximised = false;
    // A saved width of 0 means that no rectangle was kept.
    if (savedRect.right - savedRect.left != 0)
        return savedRect;
    const RECT area = WholeScreen();
    const int dx = (area.right - area.left) - 1024;
    const int dy = (area.bottom - area.top) - 768;
    // On 1920 by 1080, dx is 896 and dy 312, so the corner is (448, 156).
    const int x = area.left + (dx > 0 ? dx / 2 : dx);
    const int y = area.top + (dy > 0 ? dy / 2 : dy);
    return RECT{x, y, x + 1024, y + 768};
}

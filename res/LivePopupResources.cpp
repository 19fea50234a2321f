/*
 * Registers four templates in one pass, three for pop-up windows and one for a child window. Only
 * the zoom window lists an item; the others come up without controls.
 */
#include "LivePopupResources.h"

#include "DialogItems.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

void RegisterLivePopupResources()
{
    DialogTemplate screen;
    screen.id = static_cast<int>(IDD_SCREEN_POPUP);
    screen.style = WS_POPUP | DS_SETFONT;
    // In dialog units; the skin gives the window its pixel size.
    screen.cx = 89;
    screen.cy = 188;
    screen.fontName = L"MS Shell Dlg";
    screen.fontSize = 8;
    RegisterDialogTemplate(screen);

    DialogTemplate zoom;
    zoom.id = static_cast<int>(IDD_ZOOM_WINDOW);
    zoom.style = WS_POPUP | WS_SYSMENU | DS_SETFONT;
    // The grid item below repeats these two sizes, 302 by 232. Change them together, or the grid
    // no longer matches the window it is created in.
    zoom.cx = 302;
    zoom.cy = 232;
    zoom.fontName = L"MS Shell Dlg";
    zoom.fontSize = 8;
    // The video grid; the window keeps it over its whole area.
    zoom.items = {VisibleItem(L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}", 1320, L"", 0, 0, 302, 232, WS_CHILD)};
    RegisterDialogTemplate(zoom);

    DialogTemplate toolBar;
    toolBar.id = static_cast<int>(IDD_PANE_TOOLBAR);
    toolBar.style = WS_POPUP | DS_SETFONT;
    // WS_EX_TOOLWINDOW keeps this floating window off the taskbar and out of the Alt+Tab list.
    toolBar.exStyle = WS_EX_TOOLWINDOW;
    toolBar.cx = 120;
    toolBar.cy = 15;
    toolBar.fontName = L"MS Shell Dlg";
    toolBar.fontSize = 8;
    RegisterDialogTemplate(toolBar);

    DialogTemplate rightTool;
    rightTool.id = static_cast<int>(IDD_RIGHT_TOOL);
    // WS_CHILD means this one cannot be created without a parent window.
    rightTool.style = WS_CHILD | WS_SYSMENU | DS_SETFONT;
    rightTool.cx = 186;
    rightTool.cy = 90;
    rightTool.fontName = L"MS Shell Dlg";
    rightTool.fontSize = 8;
    RegisterDialogTemplate(rightTool);
}

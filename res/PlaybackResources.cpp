#include "PlaybackResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

namespace {

// The owner gives both their final size; the templates keep the size they were drawn with.
void RegisterChild(int id, int cx, int cy)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.style = WS_CHILD | WS_VISIBLE | DS_SETFONT;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 8;
    RegisterDialogTemplate(dialog);
}

// The page's template holds its tree, list, grid and three labels in page pixels; the skinned
// controls are made in code and the page lays everything out at every size change.
void RegisterPlaybackPage()
{
    DialogTemplate page;
    page.id = IDD_PLAYBACK_PAGE;
    page.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT;
    page.cx = 1010;
    page.cy = 712;
    page.fontName = L"MS Shell Dlg";
    page.fontSize = 8;
    page.items = {
        ChildItem(WC_TREEVIEWW, IDC_PLAYBACK_TREE, L"", 25, 50, 250, 323,
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP | WS_BORDER |
                      WS_TABSTOP),
        ChildItem(WC_LISTVIEWW, IDC_PLAYBACK_LIST, L"", 25, 50, 250, 323,
                  LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP),
        ChildItem(L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}", IDC_PLAYBACK_GRID, L"", 300, 4, 706, 578, 0),
        ChildItem(L"Static", IDC_PLAYBACK_SOURCE_LABEL, L"ReSource", 30, 456, 72, 16, SS_LEFT),
        ChildItem(L"Static", IDC_PLAYBACK_TYPE_LABEL, L"ReType", 30, 486, 72, 16, SS_LEFT),
        ChildItem(L"Static", IDC_PLAYBACK_CARD_LABEL, L"ReCardId", 30, 516, 72, 16, SS_LEFT),
    };
    RegisterDialogTemplate(page);
}

// The module's window: a pop-up without a caption bar, dragged by its background.
void RegisterPlaybackModule()
{
    DialogTemplate module;
    module.id = IDD_PLAYBACK_MODULE;
    module.style = WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN | DS_SETFONT;
    module.cx = 1024;
    module.cy = 768;
    module.fontName = L"MS Shell Dlg";
    module.fontSize = 8;
    RegisterDialogTemplate(module);
}

// The page's full-screen tool bar: an owned pop-up the page places and shows.
void RegisterPlaybackToolBar()
{
    DialogTemplate bar;
    bar.id = IDD_PLAYBACK_TOOL_BAR;
    bar.style = WS_POPUP | WS_SYSMENU | DS_SETFONT;
    bar.cx = 706;
    bar.cy = 32;
    bar.fontName = L"MS Shell Dlg";
    bar.fontSize = 8;
    RegisterDialogTemplate(bar);
}

// The two region-zoom windows: pop-ups without a caption bar, their video grid over the whole
// window (the windows size themselves to the region).
void RegisterZoomWindow(int id, int gridId)
{
    DialogTemplate zoom;
    zoom.id = id;
    zoom.style = WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS;
    zoom.cx = 186;
    zoom.cy = 93;
    zoom.fontName = L"MS Shell Dlg";
    zoom.fontSize = 8;
    zoom.items = {VisibleItem(L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}", gridId, L"", 0, 0, 186, 93, WS_CHILD)};
    RegisterDialogTemplate(zoom);
}

}  // namespace

void RegisterPlaybackResources()
{
    RegisterPlaybackPage();
    RegisterPlaybackModule();
    RegisterPlaybackToolBar();
    RegisterZoomWindow(IDD_PLAYBACK_ZOOM, 1321);
    RegisterZoomWindow(IDD_LOCAL_FILE_ZOOM, 1322);
    // The calendar paints its whole face itself; it is not hit-test transparent, since the window
    // manager would pass its clicks through to the page under it.
    RegisterChild(IDD_PLAYBACK_MONTH, 249, 148);
    RegisterChild(IDD_PLAYBACK_TIME_BAR, 705, 91);
}

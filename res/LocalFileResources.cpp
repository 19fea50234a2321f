/*
 * Registers the page as a child dialog template and, with it, the menu for its result list. Both
 * go in through one call, so the menu is known as soon as the page is.
 */
#include "LocalFileResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Menus.h"
#include "win/Resources.h"
#include "win/User.h"

// The page places the tree, the list, the pickers and the grid itself; the template only holds them.
void RegisterLocalFileResources()
{
    DialogTemplate page;
    page.id = IDD_LOCAL_FILE_SEARCH;
    // WS_CLIPCHILDREN stops the page from painting over its children, which would otherwise
    // flicker when the background is redrawn.
    page.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT;
    page.cx = 1010;
    page.cy = 712;
    page.fontName = L"MS Shell Dlg";
    page.fontSize = 8;
    // Start and end each take two pickers, as one shows either a date or a time: DTS_TIMEFORMAT
    // marks the time half, and the plain ones show a date. The list is LVS_OWNERDRAWFIXED, so its
    // rows are drawn by the parent and not by the control.
    page.items = {
        ChildItem(WC_TREEVIEWW, IDC_LOCAL_FILE_TREE, L"", 24, 48, 254, 415,
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP | WS_BORDER |
                      WS_TABSTOP),
        ChildItem(WC_LISTVIEWW, IDC_LOCAL_FILE_LIST, L"", 305, 596, 700, 117,
                  LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, IDC_LOCAL_START_DATE, L"", 107, 526, 133, 21, WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, IDC_LOCAL_START_TIME, L"", 107, 551, 133, 21, DTS_TIMEFORMAT | WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, IDC_LOCAL_END_DATE, L"", 107, 576, 133, 21, WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, IDC_LOCAL_END_TIME, L"", 107, 601, 133, 21, DTS_TIMEFORMAT | WS_TABSTOP),
        ChildItem(L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}", IDC_LOCAL_FILE_GRID, L"", 302, 5, 705, 528, 0),
    };
    RegisterDialogTemplate(page);
    // The two commands sit one level down, under a MF_POPUP entry, because a pop-up is tracked
    // from a submenu: the entry at position 0 is the menu to show.
    RegisterMenuTemplate(MenuTemplate{static_cast<int>(IDR_LOCAL_FILE_MENU),
                                      L"",
                                      {MenuItemTemplate{L"LocalFile",
                                                        0,
                                                        MF_POPUP,
                                                        {MenuItemTemplate{L"DeleteFile", ID_LOCAL_DELETE_FILE, 0, {}},
                                                         MenuItemTemplate{L"To AVI", ID_LOCAL_TO_AVI, 0, {}}}}}});
}

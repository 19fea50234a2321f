/*
 * Registers the download page's template, a child dialog with a tree, a result list, two labels
 * and a row for the start and end times.
 */
#include "DownloadResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

// The page lays every control out itself at each size change; the template only holds them.
void RegisterDownloadResources()
{
    // WS_CLIPCHILDREN keeps the page's own painting off its controls, which reduces flicker when
    // they are moved.
    DialogTemplate page;
    page.id = IDD_VIDEO_DOWNLOAD;
    page.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT;
    page.cx = 1010;
    page.cy = 712;
    page.fontName = L"MS Shell Dlg";
    page.fontSize = 8;
    // ChildItem adds WS_CHILD and WS_VISIBLE to each style. The two radio buttons have no WS_GROUP
    // between them, so they form one group and choosing one clears the other. Each stands just
    // left of its time picker, as 303 + 70 = 373 is followed by 375.
    page.items = {
        ChildItem(WC_TREEVIEWW, IDC_DOWNLOAD_TREE, L"", 25, 50, 250, 323,
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP | WS_BORDER |
                      WS_TABSTOP),
        ChildItem(WC_LISTVIEWW, IDC_DOWNLOAD_LIST, L"", 300, 4, 706, 578,
                  LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP),
        ChildItem(L"Static", IDC_DOWNLOAD_SOURCE_LABEL, L"ReSource", 30, 456, 72, 16, SS_LEFT),
        ChildItem(L"Static", IDC_DOWNLOAD_TYPE_LABEL, L"ReType", 30, 486, 72, 16, SS_LEFT),
        ChildItem(L"Button", IDC_DOWNLOAD_START_RADIO, L"DownStartTime", 303, 588, 70, 22,
                  BS_AUTORADIOBUTTON | WS_TABSTOP),
        ChildItem(L"Button", IDC_DOWNLOAD_END_RADIO, L"DownEndTime", 466, 588, 65, 22, BS_AUTORADIOBUTTON | WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, IDC_DOWNLOAD_START_TIME, L"", 375, 588, 90, 22,
                  DTS_TIMEFORMAT | DTS_RIGHTALIGN | WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, IDC_DOWNLOAD_END_TIME, L"", 532, 588, 90, 22,
                  DTS_TIMEFORMAT | DTS_RIGHTALIGN | WS_TABSTOP),
    };
    RegisterDialogTemplate(page);
}

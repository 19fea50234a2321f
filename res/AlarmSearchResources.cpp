#include "AlarmSearchResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

namespace {

// The page: its tree, result list and the three pickers; the skinned buttons, texts and combos
// are made from its skin file, and the page places every control itself.
void RegisterSearchPage()
{
    DialogTemplate page;
    page.id = 232;
    page.style = WS_CHILD | WS_CLIPCHILDREN | DS_SETFONT;
    page.cx = 1024;
    page.cy = 734;
    page.fontName = L"MS Shell Dlg";
    page.fontSize = 8;
    page.items = {
        ChildItem(WC_TREEVIEWW, 1280, L"", 24, 50, 255, 657,
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP | WS_BORDER |
                      WS_TABSTOP),
        ChildItem(WC_LISTVIEWW, 1281, L"", 305, 77, 698, 638,
                  LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, 1084, L"", 355, 18, 96, 21, DTS_SHORTDATEFORMAT | WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, 1088, L"", 520, 18, 85, 21, DTS_TIMEFORMAT | WS_TABSTOP),
        ChildItem(DATETIMEPICK_CLASS, 1282, L"", 685, 18, 85, 21, DTS_TIMEFORMAT | WS_TABSTOP),
    };
    RegisterDialogTemplate(page);
}

// "Alarm Linkage": four window rows and the two buttons under them.
void RegisterLinkDialog()
{
    DialogTemplate dialog;
    dialog.id = 233;
    dialog.caption = L"Alarm Linkage";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    dialog.cx = 484;
    dialog.cy = 176;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 8;
    dialog.items = {
        ChildItem(WC_LISTVIEWW, 1286, L"", 10, 10, 464, 118,
                  LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP),
        ChildItem(L"Button", 145, L"GoToAllPlayback", 244, 138, 120, 28, BS_PUSHBUTTON | WS_TABSTOP),
        ChildItem(L"Button", 2, L"Exit", 374, 138, 100, 28, BS_PUSHBUTTON | WS_TABSTOP),
    };
    RegisterDialogTemplate(dialog);
}

}  // namespace

void RegisterAlarmSearchResources()
{
    RegisterSearchPage();
    RegisterLinkDialog();
}

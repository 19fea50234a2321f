#include "TvWallResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"

namespace {

constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kReportList = WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP;

// A borderless 1024 x 768 pop-up: its buttons come from the skin table, only the tree is here.
void RegisterTvWallDialog()
{
    DialogTemplate wall;
    wall.id = IDD_TVWALL_DIALOG;
    wall.caption = L"TvWall";
    wall.style = WS_POPUP | WS_CLIPCHILDREN | DS_SETFONT;
    wall.cx = 1024;
    wall.cy = 768;
    wall.fontName = L"MS Shell Dlg";
    wall.fontSize = 9;
    wall.items = {
        VisibleItem(WC_TREEVIEW, IDC_TVWALL_TREE, L"", 22, 54, 240, 630,
                    WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP |
                        WS_TABSTOP),
    };
    RegisterDialogTemplate(wall);
}

// Laid out in pixels.
void RegisterNvdPlanDialog()
{
    DialogTemplate plan;
    plan.id = IDD_NVD_PLAN_DIALOG;
    plan.caption = L"Plan select";
    plan.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    plan.cx = 504;
    plan.cy = 396;
    plan.fontName = L"MS Shell Dlg";
    plan.fontSize = 9;
    plan.items = {
        ChildItem(L"Static", IDC_NVD_PROMPT, L"", 44, 26, 420, 26, SS_LEFT),
        ChildItem(WC_LISTVIEW, IDC_NVD_PLAN_LIST, L"", 28, 68, 146, 246, kReportList),
        ChildItem(L"Button", IDC_NVD_ADD, L">>", 185, 115, 46, 26, kButton),
        ChildItem(L"Button", IDC_NVD_REMOVE, L"<<", 185, 192, 46, 26, kButton),
        ChildItem(WC_LISTVIEW, IDC_NVD_ASSIGNED_LIST, L"", 242, 68, 246, 244, kReportList),
        ChildItem(L"Button", IDOK, L"Save", 300, 352, 72, 28, kButton),
        ChildItem(L"Button", IDCANCEL, L"Cancel", 396, 352, 72, 28, kButton),
    };
    RegisterDialogTemplate(plan);
}

}  // namespace

void RegisterTvWallResources()
{
    static const bool registered = [] {
        RegisterTvWallDialog();
        RegisterNvdPlanDialog();
        return true;
    }();
    (void)registered;
}

/*
 * Describes three TV-wall windows as dialog templates and hands each to RegisterDialogTemplate.
 * RegisterTvWallResources is the way in: its first call runs the three builders of the unnamed
 * namespace in turn, and later calls do nothing. Each builder fills a local DialogTemplate with
 * style, size, font and items, then registers it. No window is created here.
 */
#include "TvWallResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"

namespace {

constexpr DWORD kWallButton = BS_PUSHBUTTON | WS_TABSTOP;
// Both lists of the plan dialog share this style: one row is selected at a time, and it stays
// highlighted while the focus is on the >> or << button.
constexpr DWORD kReportList = WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP;

// A borderless 1024 x 768 pop-up: its buttons come from the skin table, only the tree is here.
void RegisterTvWallDialog()
{
    DialogTemplate wall;
    wall.id = IDD_TVWALL_DIALOG;
    wall.caption = L"TvWall";
    // WS_CLIPCHILDREN keeps the window's own painting out of the tree's area, x 22 to 262 and y 54
    // to 684.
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
    // The three columns must not overlap: the left list ends at 28 + 146 = 174, the buttons take
    // 185 to 231, and the right list runs from 242 to 488 of the 504 available. Enter and Esc also
    // arrive as IDOK and IDCANCEL.
    plan.items = {
        ChildItem(L"Static", IDC_NVD_PROMPT, L"", 44, 26, 420, 26, SS_LEFT),
        ChildItem(WC_LISTVIEW, IDC_NVD_PLAN_LIST, L"", 28, 68, 146, 246, kReportList),
        ChildItem(L"Button", IDC_NVD_ADD, L">>", 185, 115, 46, 26, kWallButton),
        ChildItem(L"Button", IDC_NVD_REMOVE, L"<<", 185, 192, 46, 26, kWallButton),
        ChildItem(WC_LISTVIEW, IDC_NVD_ASSIGNED_LIST, L"", 242, 68, 246, 244, kReportList),
        ChildItem(L"Button", IDOK, L"Save", 300, 352, 72, 28, kWallButton),
        ChildItem(L"Button", IDCANCEL, L"Cancel", 396, 352, 72, 28, kWallButton),
    };
    RegisterDialogTemplate(plan);
}

// Laid out in pixels; the dialog places its controls again at every opening.
void RegisterSendToVmsDialog()
{
    constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    DialogTemplate send;
    send.id = IDD_SEND_TO_VMS_DIALOG;
    send.caption = L"SendVMS";
    send.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    send.cx = 816;
    send.cy = 544;
    send.fontName = L"MS Shell Dlg";
    send.fontSize = 9;
    // The order of the radio buttons matters. WS_GROUP on CurWnd and on Replace starts a new set,
    // so choosing a button clears only the other two of its own set. The height of 200 given to
    // the combo boxes includes their dropped-down list.
    send.items = {
        ChildItem(L"Static", IDC_VMS_WALL_LABEL, L"TvWall", 10, 9, 48, 20, SS_LEFT),
        ChildItem(WC_COMBOBOX, IDC_VMS_WALL, L"", 60, 8, 90, 200, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        ChildItem(L"Button", IDC_VMS_TYPE_GROUP, L"WndType", 10, 69, 170, 129, BS_GROUPBOX),
        ChildItem(L"Button", IDC_VMS_CURRENT_WND, L"CurWnd", 20, 99, 150, 20, kRadio | WS_GROUP),
        ChildItem(L"Button", IDC_VMS_SHOWN_WND, L"ShowWnd", 20, 129, 150, 20, kRadio),
        ChildItem(L"Button", IDC_VMS_ALL_WND, L"AllWnd", 20, 159, 150, 20, kRadio),
        ChildItem(L"Button", IDC_VMS_METHOD_GROUP, L"TvMethod", 10, 239, 170, 160, BS_GROUPBOX),
        ChildItem(L"Button", IDC_VMS_REPLACE, L"Replace", 20, 269, 150, 20, kRadio | WS_GROUP),
        ChildItem(L"Button", IDC_VMS_SYNCHRO, L"Synchro", 20, 299, 150, 20, kRadio),
        ChildItem(L"Button", IDC_VMS_ROUND, L"Accede round", 20, 329, 150, 20, kRadio),
        ChildItem(L"Edit", IDC_VMS_INTERVAL, L"", 20, 359, 30, 20, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        ChildItem(L"Static", IDC_VMS_INTERVAL_LABEL, L"StopInterval(s)", 55, 360, 120, 20, SS_LEFT),
        ChildItem(L"Static", IDC_VMS_LINE, L"", 0, 470, 816, 1, SS_ETCHEDHORZ),
        // Wider than laid out, for the whole label; the combo box gives up the difference.
        ChildItem(L"Static", IDC_VMS_MODEL_LABEL, L"Model", 10, 484, 36, 20, SS_LEFT),
        ChildItem(WC_COMBOBOX, IDC_VMS_MODEL, L"", 48, 480, 327, 200, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        ChildItem(L"Button", IDC_VMS_SAVE, L"Save", 380, 479, 64, 26, kWallButton),
        ChildItem(L"Button", IDC_VMS_DELETE, L"Del", 448, 479, 64, 26, kWallButton),
        ChildItem(L"Button", IDC_VMS_OK, L"OK", 668, 479, 64, 26, kWallButton),
        ChildItem(L"Button", IDC_VMS_CANCEL, L"Cancel", 736, 479, 64, 26, kWallButton),
    };
    RegisterDialogTemplate(send);
}

}  // namespace

void RegisterTvWallResources()
{
    // Initialising a local static runs the lambda once, even when several threads arrive together.
    static const bool registered = [] {
        RegisterTvWallDialog();
        RegisterNvdPlanDialog();
        RegisterSendToVmsDialog();
        return true;
    }();
    (void)registered;
}

/*
 * Registers the dialogs for editing, listing, picking and saving tasks and plans, and the task
 * menu. The one public function runs the file's register functions a single time, however often it
 * is called. Each of them fills a template with fixed coordinates and hands it over. Controls that
 * a window needs only at times are in the template from the start but hidden, so the window's code
 * has to show them.
 */
#include "TaskEditorResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Menus.h"
#include "win/Resources.h"

namespace {

constexpr DWORD kEditorStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
// The user can only pick an entry, not type one. The height given to such a combo covers the
// dropped-down list too, hence 200 or 300 in the templates below.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEditorButton = BS_PUSHBUTTON | WS_TABSTOP;

// Builds the item with VisibleItem and then clears WS_VISIBLE alone, so a hidden control keeps
// everything else a visible one gets.
DialogItemTemplate HiddenItem(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx, int cy,
                              DWORD style)
{
    DialogItemTemplate item = VisibleItem(className, id, text, x, y, cx, cy, style);
    item.style &= ~static_cast<DWORD>(WS_VISIBLE);
    return item;
}

// Laid out in pixels for the 701 x 454 window the bottom toolbar gives the editor.
void RegisterTaskEditorDialog()
{
    DialogTemplate task;
    task.id = IDD_TASK_DIALOG;
    task.caption = L"TaskDlg";
    task.style = kEditorStyle;
    // This is the client area: the 701 x 454 window less 6 across and 29 down for the frame and
    // caption. Change both sizes together.
    task.cx = 695;
    task.cy = 425;
    task.fontName = L"MS Shell Dlg";
    task.fontSize = 9;
    // The name combo and the hidden name edit share the place at 58, 9, so one can replace the
    // other without moving anything. One row of tabs ends at 62 + 22 = 84, just where the list
    // begins; if TCS_MULTILINE wraps the tabs to a second row, the list has to be moved down. The
    // order of the items is also the Tab key's order.
    task.items = {
        VisibleItem(L"Static", IDC_TASK_NAME_LABEL, L"Name", 10, 13, 45, 16, 0),
        VisibleItem(L"ComboBox", IDC_TASK_COMBO, L"", 58, 9, 160, 200, kDropList),
        HiddenItem(L"Edit", IDC_TASK_NAME_EDIT, L"", 58, 9, 160, 22, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        VisibleItem(L"Static", -1, L"TaskNumber", 232, 13, 80, 16, 0),
        VisibleItem(L"ComboBox", IDC_TASK_LAYOUT, L"", 316, 9, 64, 300, kDropList),
        VisibleItem(L"Button", IDC_TASK_NEW, L"New", 410, 8, 70, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_MODIFY, L"Mod", 488, 8, 70, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_DELETE, L"Del", 566, 8, 70, 24, kEditorButton),
        VisibleItem(L"Static", IDC_TASK_TREE_LABEL, L"DeviceTree", 10, 44, 120, 16, 0),
        VisibleItem(WC_TREEVIEW, IDC_TASK_TREE, L"", 10, 62, 208, 318,
                    WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP |
                        WS_TABSTOP),
        VisibleItem(L"Button", IDC_TASK_ADD, L">>", 222, 110, 66, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_REMOVE, L"<<", 222, 142, 66, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_UP, L"Up", 222, 190, 66, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_DOWN, L"Down", 222, 222, 66, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_DEFAULT, L"default", 222, 270, 66, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_CLEAR, L"clear task", 222, 302, 66, 24, kEditorButton),
        VisibleItem(L"Static", IDC_TASK_TABS_LABEL, L"WindowTaskPre", 296, 44, 200, 16, 0),
        // The tab control holds only the tabs; the list lies right below their last row.
        VisibleItem(WC_LISTVIEW, IDC_TASK_LIST, L"", 296, 84, 390, 296,
                    WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP),
        VisibleItem(WC_TABCONTROL, IDC_TASK_TABS, L"", 296, 62, 390, 22, TCS_MULTILINE | TCS_FIXEDWIDTH | WS_TABSTOP),
        HiddenItem(L"Button", IDC_TASK_SAVE, L"Save", 450, 392, 70, 24, kEditorButton),
        HiddenItem(L"Button", IDC_TASK_CANCEL, L"Cancel", 530, 392, 70, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_EXIT, L"Exit", 610, 392, 70, 24, kEditorButton),
    };
    RegisterDialogTemplate(task);
}

// Laid out in pixels for the 515 x 391 window the bottom toolbar gives the editor.
void RegisterPlanEditorDialog()
{
    DialogTemplate plan;
    plan.id = IDD_PLAN_DIALOG;
    plan.caption = L"PlanDlg";
    plan.style = kEditorStyle;
    // Smaller than the 515 x 391 window by the same 6 and 29 as in the task editor.
    plan.cx = 509;
    plan.cy = 362;
    plan.fontName = L"MS Shell Dlg";
    plan.fontSize = 9;
    // New, Mod, Del, the arrows, Save, Cancel and Exit reuse the task editor's ids, so an id alone
    // doesn't tell which editor a command came from. Up and Down start hidden here.
    // LBS_NOINTEGRALHEIGHT keeps the list box at exactly 254, so that its bottom stays level with
    // the plan list at 316.
    plan.items = {
        VisibleItem(L"Static", IDC_PLAN_NAME_LABEL, L"Name", 10, 13, 45, 16, 0),
        VisibleItem(L"ComboBox", IDC_PLAN_COMBO, L"", 58, 9, 160, 200, kDropList),
        HiddenItem(L"Edit", IDC_PLAN_NAME_EDIT, L"", 58, 9, 160, 22, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        VisibleItem(L"Button", IDC_TASK_NEW, L"New", 290, 8, 66, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_MODIFY, L"Mod", 362, 8, 66, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_DELETE, L"Del", 434, 8, 66, 24, kEditorButton),
        VisibleItem(L"Static", IDC_PLAN_TASKS_LABEL, L"TaskList", 10, 44, 140, 16, 0),
        VisibleItem(L"ListBox", IDC_PLAN_TASKS, L"", 10, 62, 150, 254,
                    WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP),
        VisibleItem(L"Button", IDC_TASK_ADD, L">>", 164, 120, 50, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_REMOVE, L"<<", 164, 152, 50, 24, kEditorButton),
        HiddenItem(L"Button", IDC_TASK_UP, L"Up", 164, 200, 50, 24, kEditorButton),
        HiddenItem(L"Button", IDC_TASK_DOWN, L"Down", 164, 232, 50, 24, kEditorButton),
        VisibleItem(L"Static", IDC_PLAN_ENTRIES_LABEL, L"PlanPre", 220, 44, 200, 16, 0),
        VisibleItem(WC_LISTVIEW, IDC_PLAN_ENTRIES, L"", 220, 62, 284, 254,
                    WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP),
        VisibleItem(L"Button", IDC_PLAN_CLEAR, L"clear plan", 10, 326, 90, 24, kEditorButton),
        HiddenItem(L"Button", IDC_TASK_SAVE, L"Save", 270, 326, 70, 24, kEditorButton),
        HiddenItem(L"Button", IDC_TASK_CANCEL, L"Cancel", 350, 326, 70, 24, kEditorButton),
        VisibleItem(L"Button", IDC_TASK_EXIT, L"Exit", 430, 326, 70, 24, kEditorButton),
    };
    RegisterDialogTemplate(plan);
}

void RegisterMonitorDialog()
{
    DialogTemplate monitor;
    monitor.id = IDD_MONITOR_DIALOG;
    monitor.style = WS_CHILD | DS_SETFONT;
    monitor.cx = 167;
    monitor.cy = 589;
    monitor.fontName = L"MS Shell Dlg";
    monitor.fontSize = 9;
    // With LVS_OWNERDRAWFIXED the list doesn't paint its rows: this dialog, as the parent, gets
    // WM_DRAWITEM for each and must draw it.
    constexpr DWORD kList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_TABSTOP;
    // The first list ends at 201 + 146 = 347, 4 above the second. The area above 201 and that
    // below 497 hold no template control.
    monitor.items = {
        VisibleItem(WC_LISTVIEW, IDC_MONITOR_TASKS, L"", 0, 201, 167, 146, kList),
        VisibleItem(WC_LISTVIEW, IDC_MONITOR_PLANS, L"", 0, 351, 167, 146, kList),
    };
    RegisterDialogTemplate(monitor);
}

// 186 x 90 dialog units of "MS Shell Dlg" 9; the picker sizes itself to its boxes.
void RegisterSelectTaskDialog()
{
    DialogTemplate picker;
    picker.id = IDD_SELECT_TASK_DIALOG;
    picker.caption = L"SelectTask";
    picker.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    // Multiply before dividing: 186 * 7 / 4 gives 325 and 90 * 13 / 8 gives 146, both rounded
    // down. Written as 186 * (7 / 4), the integer division would yield 1 and leave the width at
    // 186.
    picker.cx = 186 * 7 / 4;
    picker.cy = 90 * 13 / 8;
    picker.fontName = L"MS Shell Dlg";
    picker.fontSize = 9;
    // These coordinates are already pixels, unlike the units converted above. The boxes to choose
    // from are not in the template, and both headings stay hidden until the window shows them.
    picker.items = {
        VisibleItem(L"Button", IDC_SELECT_OK, L"OK", 120, 110, 80, 24, kEditorButton),
        HiddenItem(L"Static", IDC_SELECT_TASKS_HEADING, L"Mission", 10, 10, 160, 16, 0),
        HiddenItem(L"Static", IDC_SELECT_PLANS_HEADING, L"MonitorProject", 10, 60, 160, 16, 0),
    };
    RegisterDialogTemplate(picker);
}

void RegisterSaveDialogs()
{
    DialogTemplate task;
    task.id = IDD_SAVE_TO_TASK_DIALOG;
    task.caption = L"SaveToTask";
    task.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    task.cx = 300;
    task.cy = 96;
    task.fontName = L"MS Shell Dlg";
    task.fontSize = 9;
    task.items = {
        VisibleItem(L"Static", -1, L"Name", 14, 20, 50, 16, 0),
        VisibleItem(L"Edit", IDC_SAVE_TASK_NAME, L"", 70, 16, 214, 22, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        VisibleItem(L"Button", IDC_SAVE_TASK_SAVE, L"Save", 124, 58, 76, 24, kEditorButton),
        VisibleItem(L"Button", IDC_SAVE_TASK_CANCEL, L"Cancel", 208, 58, 76, 24, kEditorButton),
    };
    RegisterDialogTemplate(task);

    // Same frame as the dialog above, but with a single OK button, centred at 112 to 188 of 300.
    // Leaving without saving goes through the caption's close box.
    DialogTemplate model;
    model.id = IDD_SAVE_TO_VMS_DIALOG;
    model.caption = L"SaveToVms";
    model.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    model.cx = 300;
    model.cy = 96;
    model.fontName = L"MS Shell Dlg";
    model.fontSize = 9;
    model.items = {
        VisibleItem(L"Edit", IDC_SAVE_VMS_NAME, L"", 16, 16, 268, 22, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        VisibleItem(L"Button", IDC_SAVE_VMS_OK, L"OK", 112, 58, 76, 24, kEditorButton),
    };
    RegisterDialogTemplate(model);
}

MenuItemTemplate MenuItem(const wchar_t* text, UINT id)
{
    MenuItemTemplate item;
    item.text = text;
    item.id = id;
    return item;
}

void RegisterTaskMenu()
{
    MenuTemplate menu;
    menu.id = IDR_TASK_MENU;
    menu.name = L"Task";
    // The top level holds just this popup, so the two commands lie one level down, in the submenu
    // at position 0. The popup is given no id, as only its children are commands.
    MenuItemTemplate popup;
    popup.text = L"Task";
    popup.flags = MF_POPUP;
    popup.children = {MenuItem(L"CurTaskWindow", ID_TASK_DWELL_WINDOW), MenuItem(L"AllTaskWindow", ID_TASK_DWELL_ALL)};
    menu.items.push_back(popup);
    RegisterMenuTemplate(menu);
}

}  // namespace

void RegisterTaskEditorResources()
{
    // A local static is initialised once, even if threads arrive together, so later calls skip the
    // lambda. If a registration throws, the static stays uninitialised and the next call runs them
    // all again from the first.
    static const bool registered = [] {
        RegisterTaskEditorDialog();
        RegisterTaskMenu();
        RegisterPlanEditorDialog();
        RegisterMonitorDialog();
        RegisterSelectTaskDialog();
        RegisterSaveDialogs();
        return true;
    }();
    (void)registered;
}

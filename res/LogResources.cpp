/*
 * Registers two dialog templates: the log window with its filters, type tree and result list, and
 * a borderless-caption picker that holds a single tree. Sizes and item positions are all written
 * on one pixel scale and pass through conversion helpers, so the numbers of a window and of its
 * items can be compared directly.
 */
#include "LogResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

namespace {

void RegisterLogDialog()
{
    DialogTemplate log;
    log.id = IDD_LOG_DIALOG;
    log.caption = L"Log";
    log.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT;
    // The list below starts at 142 and is 425 wide, which ends exactly at this 567. A new width
    // has to go into both.
    log.cx = AcrossPixels(567);
    log.cy = DownPixels(296);
    log.fontName = L"MS Shell Dlg";
    log.fontSize = 8;
    // Separate from the other styles so that an item without it stands out: DeleteOne, Clear, the
    // type box, the tab and the ByType label are created hidden.
    constexpr DWORD kShown = WS_VISIBLE;
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // Each end of the time span is a date picker and a time picker side by side. The device edit
    // starts with WS_DISABLED, so it takes no typing until code enables it.
    log.items = {
        ItemInPixels(L"Static", IDC_LOG_USER_LABEL, L"ByUser", 2, 4, 36, 8, kShown),
        ItemInPixels(L"ComboBox", IDC_LOG_USER_COMBO, L"", 43, 2, 39, 117, kShown | kList),
        ItemInPixels(L"Static", IDC_LOG_DEVICE_LABEL, L"ByDev", 2, 25, 36, 8, kShown),
        ItemInPixels(L"Edit", IDC_LOG_DEVICE_EDIT, L"", 43, 22, 39, 12,
                     kShown | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL),
        ItemInPixels(L"Button", IDC_LOG_DELETE_ONE, L"DeleteOne", 89, 17, 11, 14, BS_PUSHBUTTON),
        ItemInPixels(L"Button", IDC_LOG_CLEAR, L"Clear", 110, 15, 6, 14, BS_PUSHBUTTON),
        ItemInPixels(L"ComboBox", IDC_LOG_TYPE_COMBO, L"", 89, 1, 39, 117, kList),
        ItemInPixels(L"Static", IDC_LOG_START_LABEL, L"StartTime", 2, 46, 36, 8, kShown),
        ItemInPixels(DATETIMEPICK_CLASS, IDC_LOG_START_DATE, L"", 43, 43, 51, 15,
                     kShown | DTS_SHORTDATEFORMAT | WS_TABSTOP),
        ItemInPixels(DATETIMEPICK_CLASS, IDC_LOG_START_TIME, L"", 93, 43, 43, 15, kShown | DTS_TIMEFORMAT | WS_TABSTOP),
        ItemInPixels(L"Static", IDC_LOG_END_LABEL, L"Endtime", 2, 67, 36, 8, kShown),
        ItemInPixels(DATETIMEPICK_CLASS, IDC_LOG_END_DATE, L"", 43, 64, 51, 15,
                     kShown | DTS_SHORTDATEFORMAT | WS_TABSTOP),
        ItemInPixels(DATETIMEPICK_CLASS, IDC_LOG_END_TIME, L"", 93, 64, 43, 15, kShown | DTS_TIMEFORMAT | WS_TABSTOP),
        ItemInPixels(WC_TREEVIEW, IDC_LOG_TYPE_TREE, L"", 1, 84, 139, 189,
                     kShown | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                         WS_TABSTOP),
        ItemInPixels(L"Button", IDC_LOG_QUERY, L"Check", 20, 278, 31, 14, kShown | BS_PUSHBUTTON | WS_TABSTOP),
        ItemInPixels(L"Button", IDC_LOG_EXPORT, L"Export", 53, 278, 31, 14, kShown | BS_PUSHBUTTON | WS_TABSTOP),
        ItemInPixels(L"Button", IDC_LOG_CLEAN, L"Clean", 86, 278, 31, 14, kShown | BS_PUSHBUTTON | WS_TABSTOP),
        ItemInPixels(WC_TABCONTROL, IDC_LOG_TAB, L"", 126, 282, 15, 14, 0),
        ItemInPixels(L"Static", IDC_LOG_TYPE_LABEL, L"ByType", 130, 274, 12, 8, 0),
        ItemInPixels(WC_LISTVIEW, IDC_LOG_LIST, L"", 142, 0, 425, 295,
                     kShown | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP),
    };
    RegisterDialogTemplate(log);
}

void RegisterLogTreeDialog()
{
    DialogTemplate picker;
    picker.id = IDD_LOG_TREE_DIALOG;
    picker.style = WS_POPUP | WS_BORDER | DS_SETFONT;
    // The tree repeats 246 by 244 and so fills the window; change both together.
    picker.cx = AcrossPixels(246);
    picker.cy = DownPixels(244);
    picker.fontName = L"MS Shell Dlg";
    picker.fontSize = 9;
    picker.items = {
        ItemInPixels(WC_TREEVIEW, IDC_LOG_PICKER_TREE, L"", 0, 0, 246, 244,
                     WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP |
                         WS_TABSTOP),
    };
    RegisterDialogTemplate(picker);
}

}  // namespace

// Neither registration relies on the other, so their order is free.
void RegisterLogResources()
{
    RegisterLogDialog();
    RegisterLogTreeDialog();
}

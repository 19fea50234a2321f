// The toolbar's system menu, its alarm menu, the rights that enable both and its buttons, and the
// step that runs once the first device list after the login has arrived.

#include "BottomToolDlg.h"

#include "ConfigDlg.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "LocalSetWindow.h"
#include "LogWindow.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "tvwall/emap/PictureDlg.h"
#include "TaskEditors.h"
#include "UserRights.h"
#include "VelaVideoMonitorApp.h"
#include "VelaVideoMonitorView.h"
#include "alarm/centre/AlarmDlg.h"
#include "alarm/centre/SystemTextInfoDlg.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "devices/UserHistoryDlg.h"
#include "model/SafeFileName.h"
#include "win/Files.h"
#include "win/Utf.h"

#include <string>

namespace {

// Builds the toolbar's system and alarm menus on first need, greys their commands by the rights of
// the logged-in user and runs the handlers behind them. The table ties a command id to an index in
// the user's rights flags, and a user without settings counts as having all rights.
// ApplyUserRights is the wide pass: it loads the run and system menus, greys them, then carries
// the same rights to the buttons, the main dialog and the alarm dialog. Opening the system menu
// repeats only the menu part. OnLoginCompleted posts the login record and ends by starting the
// task or plan due at login.
struct MenuRight {
    UINT id;
    int right;  // -1: enabled whatever the rights; -2: only with all rights
};
// The run and system menu items the rights enable.
constexpr MenuRight kMenuRights[] = {
    {ID_RUN_TASK_EDITOR, 2}, {ID_RUN_PLAN_EDITOR, 3}, {ID_RUN_IMPORT, 4},   {ID_RUN_EXPORT, 4},
    {ID_SYS_LOCAL_SET, 23},  {ID_SYS_UPDATE, 25},     {ID_SYS_LOG, 22},     {ID_SYS_LICENSED_TO, -2},
};

}  // namespace

// Returns at once when a menu handle exists, so it can be called before each use. The texts depend
// on that: an item's text is read as its translation key, and a second pass would look up words
// that are already translated.
void CBottomToolDlg::LoadSystemMenu()
{
    if (systemMenu.GetSafeHmenu() != nullptr || !systemMenu.LoadMenu(IDM_SYSTEM_MENU))
        return;
    CMenu* popup = systemMenu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    // Every item shows the translation of its own key; "Language" keeps its submenu.
    for (int position = 0; position < popup->GetMenuItemCount(); ++position) {
        CString key;
        popup->GetMenuString(static_cast<UINT>(position), key, MF_BYPOSITION);
        if (CMenu* sub = popup->GetSubMenu(position)) {
            // With MF_POPUP the third argument is a submenu handle instead of a command id, so the
            // present handle is passed back and just the caption changes.
            popup->ModifyMenu(static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP,
                              reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu()), Translate(key).GetString());
            sub->ModifyMenu(0, MF_BYPOSITION | MF_STRING, ID_SYS_CHINESE, Translate(L"Chinese").GetString());
            continue;
        }
        // ModifyMenu sets id and text together, so the item's own id is read back and passed in;
        // with another id the command would no longer reach its handler.
        popup->ModifyMenu(static_cast<UINT>(position), MF_BYPOSITION | MF_STRING,
                          popup->GetMenuItemID(position), Translate(key).GetString());
    }
}

// The fixed part fills positions 0 to 5: five commands and a separator. MarkAlarmMenuItems relies
// on this and starts at 6, so a command added here has to move that start as well.
void CBottomToolDlg::BuildAlarmMenu()
{
    if (alarmMenuBar.GetSafeHmenu() != nullptr)
        return;
    CMenu popup;
    if (!alarmMenuBar.CreateMenu() || !popup.CreatePopupMenu())
        return;
    const std::pair<const wchar_t*, UINT> items[] = {{L"AlarmTask", ID_ALARM_TASK},
                                                    {L"AlarmPlan", ID_ALARM_PLAN},
                                                    {L"AlarmGlobal", ID_ALARM_GLOBAL},
                                                    {L"AlarmRelate", ID_ALARM_RELATE},
                                                    {L"AlarmStopAll", ID_ALARM_STOP_ALL}};
    for (const auto& [key, id] : items)
        popup.AppendMenu(MF_STRING, id, Translate(key).GetString());
    popup.AppendMenu(MF_SEPARATOR);
    // Detach makes the local CMenu give up the handle. Otherwise its destructor would destroy the
    // popup on return, while the menu bar still refers to it.
    alarmMenuBar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), L"&ALARM");
}

// Ticks the added items whose item data equals the id when state is 1, and unticks them for other
// states. The scan goes on after a match, so items that share an id change together.
void CBottomToolDlg::MarkAlarmMenuItems(int id, int state)
{
    CMenu* popup = alarmMenuBar.GetSubMenu(0);
    if (popup == nullptr)
        return;
    for (int position = 6; position < popup->GetMenuItemCount(); ++position) {
        MENUITEMINFOW info{};
        // GetMenuItemInfo needs cbSize filled in to accept the structure. TRUE in the call makes
        // the first argument a position and not a command id.
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        if (!popup->GetMenuItemInfo(static_cast<UINT>(position), &info, TRUE) ||
            info.dwItemData != static_cast<ULONG_PTR>(id))
            continue;
        popup->CheckMenuItem(static_cast<UINT>(position), MF_BYPOSITION | (state == 1 ? MF_CHECKED : MF_UNCHECKED));
    }
}

void CBottomToolDlg::OnAlarmStopAll()
{
    context.AlarmEngine().PostCommand(kAlarmEngineConfirmAll, 0, 0);
    if (mapWindow != nullptr && mapWindow->GetSafeHwnd() != nullptr)
        mapWindow->HideMapWindow();
    if (CSystemTextInfoDlg* texts = context.GetWindow<CSystemTextInfoDlg>())
        texts->HideForStopAll();
}

// Both popups get the whole table. EnableMenuItem by command has no effect for an id the popup
// does not hold, so no list per menu is needed.
void CBottomToolDlg::ApplyMenuRights()
{
    const LocalSettings* settings = UserSettings(context);
    const bool all = settings == nullptr || settings->allRights;
    CMenu* menus[2] = {runMenu.GetSubMenu(0), systemMenu.GetSubMenu(0)};
    for (CMenu* popup : menus) {
        if (popup == nullptr)
            continue;
        for (const MenuRight& entry : kMenuRights) {
            bool on = all;
            // The index test keeps negative entries away from the flags array. For a user without
            // all rights, flags[22] = 1 enables ID_SYS_LOG, while ID_SYS_LICENSED_TO with -2 keeps
            // the value of all, which is false here. settings cannot be null at this point,
            // because null makes all true.
            if (!all && entry.right >= 0)
                on = settings->rights.flags[entry.right] != 0;
            popup->EnableMenuItem(entry.id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        }
        // Without a serial control keyboard there is nothing to leave.
        const bool board = settings != nullptr && settings->board != 0;
        popup->EnableMenuItem(ID_SYS_BOARD_OUT, MF_BYCOMMAND | (board ? MF_ENABLED : MF_GRAYED));
    }
}

// The rights are applied at each opening, so the popup follows the settings as they are now and
// not as they were when the menu was loaded.
void CBottomToolDlg::OnSystemMenu()
{
    LoadSystemMenu();
    ApplyMenuRights();
    CMenu* popup = systemMenu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CBottomToolDlg::OnLocalSettings()
{
    context.HidePopupWindows();
    // The start-up task is chosen from the user's plan.
    if (initialDeviceListDone != 0)
        UserPlan();
    OpenLocalSettings();
}

void CBottomToolDlg::OnShowLog()
{
    context.HidePopupWindows();
    OpenLogWindow();
}

void CBottomToolDlg::OnAbout()
{
    context.HidePopupWindows();
    CWnd* main = GetParent();
    // One box is kept and shown again. It is built anew if its window is gone, and dropped if
    // Create fails, so that the next call tries again.
    if (aboutBox == nullptr || aboutBox->GetSafeHwnd() == nullptr) {
        aboutBox = std::make_unique<CVelaAboutDlg>();
        if (!aboutBox->Create(177, nullptr)) {
            aboutBox.reset();
            return;
        }
    }
    CRect own;
    aboutBox->GetWindowRect(&own);
    CRect over(0, 0, 1024, 768);
    if (main != nullptr && main->GetSafeHwnd() != nullptr)
        main->GetWindowRect(&over);
    // Centres the box on the main window, or on a 1024 by 768 area at the origin without one: a
    // box 400 wide gets left = 0 + (1024 - 400) / 2 = 312. SWP_NOSIZE makes the two zero sizes
    // irrelevant.
    aboutBox->SetWindowPos(nullptr, over.left + (over.Width() - own.Width()) / 2,
                           over.top + (over.Height() - own.Height()) / 2, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CBottomToolDlg::OnChangePassword()
{
    context.HidePopupWindows();
    OpenPasswordDialog();
}

void CBottomToolDlg::OnSoftUpdate()
{
    if (MessageBox(Translate(L"Are you sure to update?").GetString(), Translate(L"System Prompt").GetString(),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CVelaVideoMonitorApp* app = GetVelaApp();
    if (app == nullptr || app->updateHost == nullptr)
        return;
    if (updateDialog == nullptr)
        updateDialog = std::make_unique<CSoftUpdataDlg>(*app->updateHost, context.GetWindow<CManageDlg>());
    updateDialog->DoModal();
}

// Applies the same all-rights rule as the menu table, so the command does nothing for other users
// even when it arrives by a way other than the menu.
void CBottomToolDlg::OnLicensedToUser()
{
    const LocalSettings* settings = UserSettings(context);
    if (settings != nullptr && !settings->allRights)
        return;
    RunLicensedToDialog();
}

void CBottomToolDlg::ApplyUserRights()
{
    const LocalSettings* settings = UserSettings(context);
    auto may = [&](int right) { return UserMay(settings, right); };
    auto enable = [&](UINT id, bool on) {
        if (CxSkinButton* button = skin.Button(id))
            button->EnableWindow(on ? TRUE : FALSE);
    };
    enable(IDC_TOOL_ALARM, may(kRightAlarm));
    enable(IDC_TOOL_PLAYBACK, UserMayPlayback(settings));
    enable(IDC_TOOL_EMAP, may(kRightMap));
    // Both menus have to exist before ApplyMenuRights, which greys items in place and skips a
    // popup that is null.
    LoadRunMenu();
    LoadSystemMenu();
    ApplyMenuRights();
    // The main dialog's page buttons, its configuration menu and the monitor panel, whose ticks were
    // drawn live or inert under the rights of when it was filled; then the right tool column.
    if (CManageDlg* manage = context.GetWindow<CManageDlg>()) {
        manage->ApplyUserRights();
        if (manage->rightTool.GetSafeHwnd() != nullptr) {
            manage->rightTool.skin.task.EnableWindow(may(kRightMonitorProject) ? TRUE : FALSE);
            manage->rightTool.skin.setting.EnableWindow(may(kRightSetting) ? TRUE : FALSE);
        }
    } else {
        // Without a main dialog nothing else passes the rights on to the monitor panel, so it is
        // reached directly.
        ApplyMonitorPanelRights(context);
    }
    if (context.GetWindow<CAlarmDlg>() != nullptr)
        context.GetWindow<CAlarmDlg>()->ApplyUserRights();
    if (context.SetvaneHandle() != nullptr) {
        // The same values for every user.
        const std::int32_t values[7] = {1, 1, 0, 1, 1, 1, 1};
        Vela_Config_SetUserRight(context.SetvaneHandle(), values);
    }
}

void CBottomToolDlg::OnLoginCompleted()
{
    const CString folder = GetModulePathInfo().folder;
    const CString logFolder = folder + L"log";
    if (_waccess(logFolder.GetString(), 0) != 0)
        CreateDirectoryW(logFolder.GetString(), nullptr);

    const CVelaVideoMonitorApp* app = GetVelaApp();
    const CString server = app != nullptr ? app->Login().serverAddress : CString();
    const CString user = app != nullptr ? app->Login().userName : CString();
    if (context.Corvex() != nullptr) {
        LogicCommand record = MakeLogicCommand(LOGIC_CMD_LOG_LOGIN);
        // The user name is a file name here: it is made safe as the rights file's name is.
        const CString path = ShownPath(logFolder + L"\\" + SafeFileNamePart(user) + L".lts");
        // The array starts zeroed and the conversion is offered one byte less than its size, so
        // the last byte stays zero and ends the text.
        char narrow[sizeof record.secondText] = {};
        WideCharToMultiByte(CP_ACP, 0, path.GetString(), -1, narrow, sizeof narrow - 1, nullptr, nullptr);
        CopyFixedText(record.secondText, narrow);
        const CString text = Translate(L"Login in the system") + L" " + Translate(L"UserName:") + user + L" " +
                             Translate(L"ServerIP:") + server;
        // The path above goes into the record in the ANSI code page, this message as UTF-8; a
        // reader has to decode the two fields differently.
        CopyFixedText(record.thirdText, WideToUtf8(text.GetString()).c_str());
        context.Corvex()->PostCommand(&record);
    }

    // Outside the block above, so the start-up task or plan runs even when there is no Corvex
    // object to take the login record.
    StartAtLogin();
}

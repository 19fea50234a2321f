/*
 * Builds four dialog templates from item lists and registers them: the settings dialog, the rights
 * dialog, and the unlock and password dialogs. Small helpers turn an id, a text and a width into
 * an item of fixed height and style, and all of them rest on one function that puts the item at
 * 0,0. Page controls of the settings dialog stay there, while its three bottom buttons and the
 * controls of the other dialogs are given real positions afterwards. The registering functions
 * share no state, so none depends on another having run.
 */
#include "LocalSetResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

namespace {

// Placed in pixels; the dialog moves the controls of the page it shows into place and hides
// the others, so only their sizes here matter.
DialogItemTemplate Item(const wchar_t* className, int id, const wchar_t* text, int cx, int cy, DWORD style)
{
    return PlacedItem(className, id, text, 0, 0, cx, cy, style);
}

// The default width of 135 serves the captions in front of a field; unit texts and longer lines
// pass their own. Labels of the settings dialog carry real ids, not -1, because the dialog has to
// find them to show and hide them with their page.
DialogItemTemplate Label(int id, const wchar_t* text, int cx = 135)
{
    return Item(L"Static", id, text, cx, 20, SS_LEFT);
}

// The style has no ES_NUMBER, so number fields take letters too. A range in a unit label, such as
// 10-120, is only text; the template enforces nothing.
DialogItemTemplate Edit(int id, int cx)
{
    return Item(L"Edit", id, L"", cx, 22, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
}

DialogItemTemplate Push(int id, const wchar_t* text, int cx)
{
    return Item(L"Button", id, text, cx, 24, BS_PUSHBUTTON | WS_TABSTOP);
}

// BS_AUTOCHECKBOX switches its own mark on a click, so code only has to set the first state and
// read the last.
DialogItemTemplate Check(int id, const wchar_t* text, int cx = 120)
{
    return Item(L"Button", id, text, cx, 22, BS_AUTOCHECKBOX | WS_TABSTOP);
}

// The first button of a set must pass true: WS_GROUP starts a new group there and ends the one
// before. Without it, choosing LeftU would also clear Big, since auto radio buttons clear the
// others of their group.
DialogItemTemplate Radio(int id, const wchar_t* text, bool first)
{
    return Item(L"Button", id, text, 62, 22, BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0));
}

// The height of a drop-down box counts the opened list as well, so 200 is room for rows, not the
// height of the closed box. CBS_DROPDOWNLIST allows picking an entry but not typing one.
DialogItemTemplate List(int id, int cx)
{
    return Item(L"ComboBox", id, L"", cx, 200, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
}

}  // namespace

// Puts the controls of all pages into a single template, so they exist together from creation on
// and changing the page creates nothing. The lists get no entries and the edits no text here.
void RegisterLocalSetResources()
{
    DialogTemplate dialog;
    dialog.id = IDD_LOCAL_SET_DIALOG;
    dialog.caption = L"LocalSet";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    dialog.cx = 508;
    dialog.cy = 370;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 8;
    // The tab and the three buttons below name WS_VISIBLE themselves, as they belong to every
    // page; the helpers for page controls leave it out.
    DialogItemTemplate tab = Item(WC_TABCONTROL, IDC_LOCAL_TAB, L"", 508, 45, WS_VISIBLE | TCS_FIXEDWIDTH);
    DialogItemTemplate save = Item(L"Button", IDC_LOCAL_SAVE, L"Save", 80, 26, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
    DialogItemTemplate cancel =
        Item(L"Button", IDC_LOCAL_CANCEL, L"Cancel", 80, 26, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
    DialogItemTemplate restore =
        Item(L"Button", IDC_LOCAL_RETURN, L"Return", 80, 26, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
    // The step is the button width of 80 plus a gap of 8: 238 + 88 = 326 and 326 + 88 = 414. A
    // wider button needs a wider step.
    save.x = 238;
    cancel.x = 326;
    restore.x = 414;
    save.y = cancel.y = restore.y = 300;
    // The order of the items is also the order of the Tab key, so Save, Cancel and Return come
    // after the page controls. Ids written as a base plus an offset must stay consecutive: the
    // state checks take 1080 to 1084, the sizes 1093 to 1095, the positions 1096 to 1100, and
    // Enable and Disable 1101 and 1102. The radio ranges touch, so a fourth size would collide
    // with LeftU at 1096.
    dialog.items = {
        tab,
        Label(IDC_LOCAL_RECORD_LABEL, L"RecordSavePath"),
        Edit(IDC_LOCAL_RECORD_PATH, 190),
        Push(IDC_LOCAL_RECORD_BROWSE, L"...", 28),
        Push(IDC_LOCAL_RECORD_DEFAULT, L"DefaultPath", 90),
        Label(IDC_LOCAL_DOWNLOAD_LABEL, L"Download Path"),
        Edit(IDC_LOCAL_DOWNLOAD_PATH, 190),
        Push(IDC_LOCAL_DOWNLOAD_BROWSE, L"...", 28),
        Push(IDC_LOCAL_DOWNLOAD_DEFAULT, L"DefaultPath", 90),
        Label(IDC_LOCAL_PICTURE_LABEL, L"CatchPIC Path"),
        Edit(IDC_LOCAL_PICTURE_PATH, 190),
        Push(IDC_LOCAL_PICTURE_BROWSE, L"...", 28),
        Push(IDC_LOCAL_PICTURE_DEFAULT, L"DefaultPath", 90),
        Label(IDC_LOCAL_TALK_LABEL, L"TalkDownload Path"),
        Edit(IDC_LOCAL_TALK_PATH, 190),
        Push(IDC_LOCAL_TALK_BROWSE, L"...", 28),
        Push(IDC_LOCAL_TALK_DEFAULT, L"DefaultPath", 90),
        Label(IDC_LOCAL_RECORD_TIME_LABEL, L"RecordTime"),
        Edit(IDC_LOCAL_RECORD_TIME, 70),
        Label(IDC_LOCAL_RECORD_TIME_UNIT, L"Minute(10-120)", 150),
        Label(IDC_LOCAL_TALK_RECORD_LABEL, L"Talk DownLoad"),
        Check(IDC_LOCAL_TALK_RECORD, L"StartUp"),

        Label(IDC_LOCAL_TOOLBAR_LABEL, L"Window Toolbar"),
        Check(IDC_LOCAL_TOOLBAR, L"StartUp"),
        Label(IDC_LOCAL_DEVICE_NAMES_LABEL, L"DevName"),
        Check(IDC_LOCAL_DEVICE_NAMES, L"Show"),
        Label(IDC_LOCAL_MAP_SHOW_LABEL, L"MapShow"),
        Check(IDC_LOCAL_FULL_SHOW, L"FullShow"),
        Label(IDC_LOCAL_LOG_COUNT_LABEL, L"LogNum"),
        Edit(IDC_LOCAL_LOG_COUNT, 70),
        Label(IDC_LOCAL_LOG_COUNT_UNIT, L"Number(500-50000)", 150),
        Label(IDC_LOCAL_PROTOCOL_NOW, L"Now:", 300),
        Label(IDC_LOCAL_PROTOCOL_LABEL, L"Media Transfer Protocal"),
        List(IDC_LOCAL_PROTOCOL, 130),

        Label(IDC_LOCAL_START_SCREEN_LABEL, L"StartScreen"),
        List(IDC_LOCAL_START_SCREEN, 100),
        Label(IDC_LOCAL_TREE_LEVEL_LABEL, L"TreeLevel"),
        Edit(IDC_LOCAL_TREE_LEVEL, 70),
        Label(IDC_LOCAL_TREE_LEVEL_INFO, L"TreeLevelInfo", 200),
        Label(IDC_LOCAL_PAGES_LABEL, L"MuilPage"),
        Label(IDC_LOCAL_MANAGE_PAGE_LABEL, L"ManagePage", 80),
        List(IDC_LOCAL_MANAGE_PAGE, 80),
        Label(IDC_LOCAL_PLAYBACK_PAGE_LABEL, L"PlaybackPage", 80),
        List(IDC_LOCAL_PLAYBACK_PAGE, 80),
        Label(IDC_LOCAL_MAP_PAGE_LABEL, L"PicPage", 80),
        List(IDC_LOCAL_MAP_PAGE, 80),
        Label(IDC_LOCAL_ALARM_PAGE_LABEL, L"AlarmCPage", 80),
        List(IDC_LOCAL_ALARM_PAGE, 80),
        Label(IDC_LOCAL_AUTO_TASK_LABEL, L"Auto Task"),
        List(IDC_LOCAL_AUTO_TASK, 180),
        Label(IDC_LOCAL_SYSTEM_STYLE_LABEL, L"SystemStyle"),
        Check(IDC_LOCAL_START_FULL_SCREEN, L"StartFullScreen", 150),
        Check(IDC_LOCAL_START_UP, L"OnlyRead", 150),

        Label(IDC_LOCAL_PLAYBACK_BEFORE_LABEL, L"GoToPlaybackBefor"),
        Edit(IDC_LOCAL_PLAYBACK_BEFORE, 70),
        Label(IDC_LOCAL_PLAYBACK_BEFORE_UNIT, L"Min(1-60)", 150),
        Label(IDC_LOCAL_INTERVAL_LABEL, L"TimeInterval"),
        Edit(IDC_LOCAL_INTERVAL, 70),
        Label(IDC_LOCAL_INTERVAL_UNIT, L"HourTime", 150),
        Label(IDC_LOCAL_BOUND_LABEL, L"TimeBound"),
        Edit(IDC_LOCAL_BOUND, 70),
        Label(IDC_LOCAL_BOUND_UNIT, L"MinuterTime", 150),
        Label(IDC_LOCAL_STATE_LABEL, L"DevRunning"),
        Check(IDC_LOCAL_STATE_RECORD, L"VideoRecord", 110),
        Check(IDC_LOCAL_STATE_RECORD + 1, L"Detect", 110),
        Check(IDC_LOCAL_STATE_RECORD + 2, L"Cover", 100),
        Check(IDC_LOCAL_STATE_RECORD + 3, L"Lose", 100),
        Check(IDC_LOCAL_STATE_RECORD + 4, L"External", 100),
        Label(IDC_LOCAL_LANGUAGE_LABEL, L"Language"),
        List(IDC_LOCAL_LANGUAGE, 160),

        Label(IDC_LOCAL_OSD_BACK_LABEL, L"OSDBkColor"),
        Item(L"Button", IDC_LOCAL_OSD_BACK, L"", 60, 24, BS_OWNERDRAW | WS_TABSTOP),
        Label(IDC_LOCAL_OSD_TEXT_LABEL, L"OSDTextColor"),
        Item(L"Button", IDC_LOCAL_OSD_TEXT, L"", 60, 24, BS_OWNERDRAW | WS_TABSTOP),
        Label(IDC_LOCAL_OSD_SIZE_LABEL, L"OSDTextSize"),
        Radio(IDC_LOCAL_OSD_SIZE, L"Big", true),
        Radio(IDC_LOCAL_OSD_SIZE + 1, L"Middle", false),
        Radio(IDC_LOCAL_OSD_SIZE + 2, L"Small", false),
        Label(IDC_LOCAL_OSD_POSITION_LABEL, L"OSDPosition"),
        Radio(IDC_LOCAL_OSD_POSITION, L"LeftU", true),
        Radio(IDC_LOCAL_OSD_POSITION + 1, L"LeftD", false),
        Radio(IDC_LOCAL_OSD_POSITION + 2, L"Mid", false),
        Radio(IDC_LOCAL_OSD_POSITION + 3, L"RightU", false),
        Radio(IDC_LOCAL_OSD_POSITION + 4, L"RightD", false),
        Label(IDC_LOCAL_OSD_ENABLE_LABEL, L"OSDAble"),
        Radio(IDC_LOCAL_OSD_ENABLE, L"Enable", true),
        Radio(IDC_LOCAL_OSD_ENABLE + 1, L"Disable", false),

        Label(IDC_LOCAL_SERIAL_LABEL, L"Comm"),
        Label(IDC_LOCAL_SERIAL_LABEL + 1, L"BaudRate"),
        Label(IDC_LOCAL_SERIAL_LABEL + 2, L"Parity"),
        Label(IDC_LOCAL_SERIAL_LABEL + 3, L"ByteSize"),
        Label(IDC_LOCAL_SERIAL_LABEL + 4, L"StopBits"),
        List(IDC_LOCAL_SERIAL_PORT, 100),
        List(IDC_LOCAL_SERIAL_BAUD, 100),
        List(IDC_LOCAL_SERIAL_PARITY, 100),
        List(IDC_LOCAL_SERIAL_BYTE_SIZE, 100),
        List(IDC_LOCAL_SERIAL_STOP_BITS, 100),

        Label(IDC_LOCAL_VERSION, L"", 400),
        save,
        cancel,
        restore,
    };
    RegisterDialogTemplate(dialog);
}

// All four controls are visible at once here, so each needs a fixed place, set after Item has
// returned it at 0,0.
void RegisterLicensedToResources()
{
    DialogTemplate dialog;
    dialog.id = IDD_LICENSED_TO_DIALOG;
    dialog.caption = L"Licensed To";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    dialog.cx = 300;
    dialog.cy = 460;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 8;
    DialogItemTemplate tree = Item(WC_TREEVIEW, IDC_LICENSED_TREE, L"", 280, 390,
                                   WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                       TVS_SHOWSELALWAYS | TVS_CHECKBOXES | WS_TABSTOP);
    tree.x = 10;
    tree.y = 10;
    // IDOK and the default style go together: Enter presses this button, and Escape arrives as the
    // IDCANCEL of the last one.
    DialogItemTemplate ok = Item(L"Button", IDOK, L"OK", 84, 26, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP);
    DialogItemTemplate all =
        Item(L"Button", IDC_LICENSED_SELECT_ALL, L"SelectAll", 84, 26, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
    DialogItemTemplate cancel = Item(L"Button", IDCANCEL, L"Cancel", 84, 26, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
    // The row lines up with the tree, which spans 10 to 290. Each button is 84 wide with a gap of
    // 14, so they start at 10, 108 and 206, and the last ends at 290.
    ok.x = 10;
    all.x = 108;
    cancel.x = 206;
    ok.y = all.y = cancel.y = 412;
    dialog.items = {tree, ok, all, cancel};
    RegisterDialogTemplate(dialog);
}

void RegisterLockResources()
{
    // Takes the item by value and returns the changed copy, so an item can be placed right inside
    // the list without a variable of its own.
    auto placed = [](DialogItemTemplate item, int x, int y) {
        item.x = x;
        item.y = y;
        return item;
    };
    DialogTemplate unlock;
    unlock.id = IDD_UNLOCK_DIALOG;
    unlock.caption = L"UnLock";
    // With neither WS_CAPTION nor WS_SYSMENU there is no title bar and no close box. The caption
    // stays unseen, and the heading is a static control instead.
    unlock.style = WS_POPUP | WS_BORDER | DS_SETFONT;
    unlock.cx = 244;
    unlock.cy = 124;
    unlock.fontName = L"MS Shell Dlg";
    unlock.fontSize = 8;
    // The two buttons are BS_OWNERDRAW, so their parent must paint them, text included. They sit
    // centred: 46 to 116 and 128 to 198, leaving 46 of the 244 on the right.
    unlock.items = {
        placed(Item(L"Static", IDC_UNLOCK_TITLE, L"UnLock Password", 224, 18, WS_VISIBLE | SS_LEFT), 10, 10),
        placed(Item(L"Edit", IDC_UNLOCK_EDIT, L"", 132, 20,
                    WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL),
               56, 39),
        placed(Item(L"Static", IDC_UNLOCK_PROMPT, L"PasswordWrong", 224, 18, WS_VISIBLE | SS_CENTER), 10, 64),
        placed(Item(L"Button", IDC_UNLOCK_OK, L"Ok", 70, 24, WS_VISIBLE | BS_OWNERDRAW | WS_TABSTOP), 46, 90),
        placed(Item(L"Button", IDC_UNLOCK_CANCEL, L"Cancel", 70, 24, WS_VISIBLE | BS_OWNERDRAW | WS_TABSTOP), 128, 90),
    };
    RegisterDialogTemplate(unlock);

    DialogTemplate password;
    // Several control ids of this dialog, such as 145 and 1076, also occur in the settings dialog.
    // That is no clash, as an id only has to be unique within its own dialog, but a lookup must go
    // to the right window.
    password.id = IDD_PASSWORD_DIALOG;
    password.caption = L"Change Password";
    password.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    password.cx = 300;
    password.cy = 170;
    password.fontName = L"MS Shell Dlg";
    password.fontSize = 8;
    constexpr DWORD kPasswordEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL;
    // Rows are 34 apart, with each edit 3 above its label to level the text. The buttons use ids
    // of their own, not IDOK and IDCANCEL, which are what the dialog manager sends for Enter and
    // Escape.
    password.items = {
        placed(Item(L"Static", -1, L"OldPassword", 110, 20, WS_VISIBLE | SS_LEFT), 14, 18),
        placed(Item(L"Edit", IDC_PASSWORD_OLD, L"", 160, 22, kPasswordEdit), 126, 15),
        placed(Item(L"Static", -1, L"NewPassword", 110, 20, WS_VISIBLE | SS_LEFT), 14, 52),
        placed(Item(L"Edit", IDC_PASSWORD_NEW, L"", 160, 22, kPasswordEdit), 126, 49),
        placed(Item(L"Static", -1, L"CopyPassword", 110, 20, WS_VISIBLE | SS_LEFT), 14, 86),
        placed(Item(L"Edit", IDC_PASSWORD_COPY, L"", 160, 22, kPasswordEdit), 126, 83),
        placed(Item(L"Button", IDC_PASSWORD_OK, L"OK", 80, 26, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP), 60, 126),
        placed(Item(L"Button", IDC_PASSWORD_CANCEL, L"Cancel", 80, 26, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP), 160,
               126),
    };
    RegisterDialogTemplate(password);
}

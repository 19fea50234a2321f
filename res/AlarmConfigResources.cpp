/*
 * Builds the templates of the alarm configuration dialogs in memory and hands each one to
 * RegisterDialogTemplate under its id. Every builder works alike: Template fills the header, the
 * item list is assigned with VisibleItem and Hidden, and the finished template is registered.
 * Positions go in unscaled, so the numbers are the ones the layout comments speak of. Controls
 * that share a place are told apart by visibility: one starts visible and its alternatives start
 * hidden. Control ids are unique only within a dialog, as 145 is New in the task dialog and OK in
 * the iDms chooser.
 */
#include "AlarmConfigResources.h"

#include "DialogItems.h"

#include "win/Controls.h"
#include "win/Dialogs.h"
#include "win/Resources.h"

namespace {

// DS_SETFONT makes the font name and size that Template writes take effect.
constexpr DWORD kPopupStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// With LVS_OWNERDRAWFIXED the list does not paint its rows. The dialog that owns it has to answer
// WM_DRAWITEM, or the rows stay blank.
constexpr DWORD kReport = WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_TABSTOP;
// TVS_INFOTIP makes the tree ask its parent for tooltip texts through TVN_GETINFOTIP.
// TVS_SHOWSELALWAYS keeps the selected node marked while a button such as >> has the focus.
constexpr DWORD kTree =
    WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP | WS_TABSTOP;

// Takes the same arguments as VisibleItem, so an item can change between shown and hidden by
// swapping the function name alone. The control is still created with the dialog and can be found
// by its id.
DialogItemTemplate Hidden(const wchar_t* className, int id, const wchar_t* text, int x, int y, int cx, int cy,
                          DWORD style)
{
    DialogItemTemplate item = VisibleItem(className, id, text, x, y, cx, cy, style);
    // VisibleItem always adds WS_VISIBLE, so the bit is taken out afterwards. The other style bits
    // stay, and a WS_VISIBLE passed in by the caller is cleared too.
    item.style &= ~static_cast<DWORD>(WS_VISIBLE);
    return item;
}

// Fills everything but the items, which the caller must assign before registering. The size is the
// inside of the window: the task dialog's 837 x 551 window loses 6 across and 29 down to its frame
// and caption and is passed as 831 x 522. The two templates without a caption pass their full
// size.
DialogTemplate Template(UINT id, const wchar_t* caption, DWORD style, int cx, int cy)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.caption = caption;
    dialog.style = style;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 9;
    return dialog;
}

// Laid out in pixels for the 837 x 551 window the dialog is given; the list is 545 x 382.
void RegisterTaskDialog()
{
    DialogTemplate dialog = Template(IDD_CONFIG_ALARM, L"AlarmTask", kPopupStyle, 831, 522);
    // The hidden name edit lies exactly over the combo at 58, 9, so only one of them should be
    // visible at a time. The combo's height of 200 includes its drop-down list. Save and Cancel
    // start hidden in the row of Exit, 80 apart, and Exit ends at 751 + 70 = 821, level with the
    // list's right edge at 276 + 545. The labels share the id -1 and therefore can't be looked up
    // by id.
    dialog.items = {
        VisibleItem(L"Static", -1, L"Name", 10, 13, 45, 16, 0),
        VisibleItem(L"ComboBox", IDC_ALARMTASK_COMBO, L"", 58, 9, 180, 200, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        Hidden(L"Edit", IDC_ALARMTASK_NAME_EDIT, L"", 58, 9, 180, 22, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        VisibleItem(L"Button", IDC_ALARMTASK_NEW, L"New", 276, 8, 70, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMTASK_MODIFY, L"Modify", 354, 8, 70, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMTASK_DELETE, L"Del", 432, 8, 70, 24, kButton),
        VisibleItem(L"Static", -1, L"DeviceTree", 10, 44, 120, 16, 0),
        VisibleItem(WC_TREEVIEW, IDC_ALARMTASK_TREE, L"", 10, 62, 192, 382, kTree),
        VisibleItem(L"Button", IDC_ALARMTASK_ADD, L">>", 208, 190, 62, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMTASK_REMOVE, L"<<", 208, 226, 62, 24, kButton),
        VisibleItem(L"Static", -1, L"AlarmTaskInfo", 276, 44, 200, 16, 0),
        VisibleItem(WC_LISTVIEW, IDC_ALARMTASK_LIST, L"", 276, 62, 545, 382, kReport),
        Hidden(L"Button", IDC_ALARMTASK_SAVE, L"Save", 591, 458, 70, 24, kButton),
        Hidden(L"Button", IDC_ALARMTASK_CANCEL, L"Cancel", 671, 458, 70, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMTASK_EXIT, L"Exit", 751, 458, 70, 24, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// Laid out in pixels for the 515 x 397 window the dialog is given.
void RegisterPlanDialog()
{
    DialogTemplate dialog = Template(IDD_ALARM_PLAN, L"AlarmPlan", kPopupStyle, 509, 368);
    // Follows the task dialog's pattern, with the edit over the combo and Save and Cancel hidden.
    // LBS_NOINTEGRALHEIGHT keeps the list box at exactly 260, level with the list beside it, where
    // it would otherwise shrink to whole lines. LBS_NOTIFY reports clicks and double clicks to the
    // dialog. The entry list does not use kReport: it draws its own rows, and LVS_NOSORTHEADER
    // keeps its column headers from acting as buttons.
    dialog.items = {
        VisibleItem(L"Static", -1, L"Name", 10, 13, 40, 16, 0),
        VisibleItem(L"ComboBox", IDC_ALARMPLAN_COMBO, L"", 52, 9, 160, 200, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        Hidden(L"Edit", IDC_ALARMPLAN_NAME_EDIT, L"", 52, 9, 160, 22, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        VisibleItem(L"Button", IDC_ALARMPLAN_NEW, L"New", 290, 8, 66, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMPLAN_MODIFY, L"Modify", 362, 8, 66, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMPLAN_DELETE, L"Del", 434, 8, 66, 24, kButton),
        VisibleItem(L"Static", -1, L"AlarmTaskList", 10, 44, 150, 16, 0),
        VisibleItem(L"ListBox", IDC_ALARMPLAN_TASKS, L"", 10, 62, 150, 260,
                    WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP),
        VisibleItem(L"Button", IDC_ALARMPLAN_ADD, L">>", 166, 150, 44, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMPLAN_REMOVE, L"<<", 166, 186, 44, 24, kButton),
        VisibleItem(L"Static", -1, L"PlanInfo", 216, 44, 200, 16, 0),
        VisibleItem(WC_LISTVIEW, IDC_ALARMPLAN_ENTRIES, L"", 216, 62, 284, 260,
                    WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP),
        Hidden(L"Button", IDC_ALARMPLAN_SAVE, L"Save", 270, 334, 70, 24, kButton),
        Hidden(L"Button", IDC_ALARMPLAN_CANCEL, L"Cancel", 350, 334, 70, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMPLAN_EXIT, L"Exit", 430, 334, 70, 24, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// 251 x 223 pixels; the list is 232 x 145.
void RegisterIdmsChooser()
{
    DialogTemplate dialog = Template(IDD_CONFIG_IDMS, L"iDmsDev", kPopupStyle, 245, 194);
    // The list ends at 6 + 145 = 151, which leaves 9 above the buttons at 160.
    dialog.items = {
        VisibleItem(WC_LISTVIEW, IDC_IDMS_LIST, L"", 6, 6, 232, 145, kReport),
        VisibleItem(L"Button", IDC_IDMS_OK, L"OK", 40, 160, 70, 24, kButton),
        VisibleItem(L"Button", IDC_IDMS_CANCEL, L"Cancel", 134, 160, 70, 24, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// 994 x 460 pixels; the list keeps its place, 695 wide and as high as the tree's client area.
void RegisterRelateEditor()
{
    DialogTemplate dialog = Template(IDD_RELATE_ALARM, L"AlarmRelate", kPopupStyle, 988, 431);
    // Tree and list both run from 8 to 388, with a gap of 6 between them (8 + 272 = 280, then
    // 286). The hidden OK keeps its place between Save at 741 and Exit at 901, so showing it moves
    // nothing.
    dialog.items = {
        VisibleItem(WC_TREEVIEW, IDC_RELATE_TREE, L"", 8, 8, 272, 380, kTree),
        VisibleItem(WC_LISTVIEW, IDC_RELATE_LIST, L"", 286, 8, 695, 380, kReport),
        VisibleItem(L"Button", IDC_RELATE_ADD, L"Add", 8, 398, 80, 24, kButton),
        VisibleItem(L"Button", IDC_RELATE_DELETE, L"Delete", 96, 398, 80, 24, kButton),
        VisibleItem(L"Button", IDC_RELATE_SAVE, L"Save", 741, 398, 70, 24, kButton),
        Hidden(L"Button", IDC_RELATE_OK, L"OK", 821, 398, 70, 24, kButton),
        VisibleItem(L"Button", IDC_RELATE_EXIT, L"Exit", 901, 398, 70, 24, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// 300 x 80 pixels without a caption: the boxes of the source's alarm types and OK / Cancel.
void RegisterTypeChooser()
{
    // The style is written out here because kPopupStyle would bring a caption and a system menu.
    DialogTemplate dialog = Template(IDD_RESELECT_TYPE, L"", WS_POPUP | WS_BORDER | DS_SETFONT, 300, 80);
    // Disconnect, Host and External occupy the same rectangle at 202, 10. Before one of the hidden
    // boxes is shown, Disconnect has to be hidden, or the two overlap. The boxes are
    // BS_AUTOCHECKBOX, so they toggle on a click without help from the dialog.
    dialog.items = {
        VisibleItem(L"Button", IDC_TYPE_DETECT, L"Detect", 8, 10, 64, 20, kCheck),
        VisibleItem(L"Button", IDC_TYPE_COVER, L"Cover", 76, 10, 62, 20, kCheck),
        VisibleItem(L"Button", IDC_TYPE_LOSE, L"Lose", 142, 10, 56, 20, kCheck),
        VisibleItem(L"Button", IDC_TYPE_DISCONNECT, L"Disconnect", 202, 10, 94, 20, kCheck),
        Hidden(L"Button", IDC_TYPE_HOST, L"Host", 202, 10, 94, 20, kCheck),
        Hidden(L"Button", IDC_TYPE_EXTERNAL, L"External", 202, 10, 94, 20, kCheck),
        VisibleItem(L"Button", IDC_TYPE_OK, L"OK", 70, 44, 70, 24, kButton),
        VisibleItem(L"Button", IDC_TYPE_CANCEL, L"Cancel", 160, 44, 70, 24, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// 734 x 215 pixels: the four slots and OK / Cancel.
void RegisterLinkedCameraEditor()
{
    DialogTemplate dialog = Template(IDD_RELATE_CHANNEL, L"RelateWindowConfig", kPopupStyle, 728, 186);
    // The list ends at 6 + 138 = 144, 10 above the buttons. Cancel ends at 634 + 70 = 704, just
    // inside the list's right edge at 710.
    dialog.items = {
        VisibleItem(WC_LISTVIEW, IDC_RELATE_CHANNEL_LIST, L"", 6, 6, 704, 138, kReport),
        VisibleItem(L"Button", IDC_RELATE_CHANNEL_OK, L"OK", 550, 154, 70, 24, kButton),
        VisibleItem(L"Button", IDC_RELATE_CHANNEL_CANCEL, L"Cancel", 634, 154, 70, 24, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// 236 x 477 pixels without a caption: the tree fills it.
void RegisterChannelTree()
{
    DialogTemplate dialog = Template(IDD_RELATE_CHANNEL_TREE, L"", WS_POPUP | WS_BORDER | DS_SETFONT, 236, 477);
    // The tree is 2 smaller than the template each way, which leaves one pixel on each side for
    // the border of WS_BORDER.
    dialog.items = {VisibleItem(WC_TREEVIEW, IDC_RELATE_CHANNEL_TREE, L"", 0, 0, 234, 475, kTree)};
    RegisterDialogTemplate(dialog);
}

// 500 x 420 pixels: the tree, the list of at most four cameras and the buttons between and below.
void RegisterLinkedChannelPicker()
{
    DialogTemplate dialog = Template(IDD_ALARM_RELATE_CHANNEL, L"AlarmRelateConfig", kPopupStyle, 760, 391);
    // The columns follow each other with gaps of 6: the tree ends at 206, the arrow buttons run
    // from 212 to 262, and the list starts at 268 and ends at 748. Widening one column means
    // moving those to its right.
    dialog.items = {
        VisibleItem(WC_TREEVIEW, IDC_PICKER_TREE, L"", 6, 6, 200, 340, kTree),
        VisibleItem(L"Button", IDC_PICKER_ADD, L">>", 212, 140, 50, 24, kButton),
        VisibleItem(L"Button", IDC_PICKER_REMOVE, L"<<", 212, 176, 50, 24, kButton),
        VisibleItem(WC_LISTVIEW, IDC_PICKER_LIST, L"", 268, 6, 480, 340, kReport),
        VisibleItem(L"Button", IDC_PICKER_OK, L"OK", 588, 356, 70, 24, kButton),
        VisibleItem(L"Button", IDC_PICKER_EXIT, L"Exit", 672, 356, 70, 24, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// 430 x 392 pixels at least, taller for many CDS servers: the tab strip, the two target lists in
// one place, the TV-wall controls, and Add, Del, OK and Cancel below. The load lays it out again.
void RegisterOutputEditor()
{
    constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // ES_NUMBER stops letters from being typed but not from being pasted, and it sets no range, so
    // the text still has to be checked when it is read.
    constexpr DWORD kNumber = WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
    DialogTemplate dialog = Template(IDD_ALARM_OUT_CONFIG, L"AlarmOutConfig", kPopupStyle, 424, 363);
    // The send list is the page shown first. The TTS list has the same rectangle, and the TV-wall
    // controls lie within that area, so a change of tab has to hide one set before showing
    // another. Both number fields start with the text 1. The four buttons are 64 apart, from 91 to
    // 337.
    dialog.items = {
        VisibleItem(WC_TABCONTROL, IDC_OUTCFG_TABS, L"", 0, 0, 424, 24, WS_TABSTOP),
        VisibleItem(WC_LISTVIEW, IDC_OUTCFG_SEND_LIST, L"", 0, 25, 424, 290, kReport),
        Hidden(WC_LISTVIEW, IDC_OUTCFG_TTS_LIST, L"", 0, 25, 424, 290, kReport),
        Hidden(L"Static", IDC_OUTCFG_WALL_LABEL, L"TvWall", 4, 29, 58, 18, 0),
        Hidden(L"ComboBox", IDC_OUTCFG_WALL_COMBO, L"", 64, 25, 356, 200, kCombo),
        Hidden(L"Static", IDC_OUTCFG_WINDOW_LABEL, L"Vms wnd", 10, 55, 70, 30, 0),
        Hidden(L"Edit", IDC_OUTCFG_WINDOW, L"1", 90, 55, 100, 20, kNumber),
        Hidden(L"Static", IDC_OUTCFG_SECOND_LABEL, L"vms wnd", 10, 90, 70, 30, 0),
        Hidden(L"Edit", IDC_OUTCFG_SECOND, L"1", 90, 90, 100, 20, kNumber),
        VisibleItem(L"Button", IDC_OUTCFG_ADD, L"Add", 91, 325, 54, 23, kButton),
        VisibleItem(L"Button", IDC_OUTCFG_DELETE, L"Del", 155, 325, 54, 23, kButton),
        VisibleItem(L"Button", IDC_OUTCFG_OK, L"OK", 219, 325, 54, 23, kButton),
        VisibleItem(L"Button", IDC_OUTCFG_CANCEL, L"Cancel", 283, 325, 54, 23, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// 540 x 400 pixels: the list, 10 narrower and 100 lower than the window, and the buttons below.
void RegisterAlarmOutList()
{
    DialogTemplate dialog = Template(IDD_ALARM_OUT, L"AlarmOut", kPopupStyle, 534, 371);
    // The list stops at 300 and the buttons start at 330; they are 80 apart, from 150 to 460.
    dialog.items = {
        VisibleItem(WC_LISTVIEW, IDC_ALARMOUT_LIST, L"", 0, 0, 530, 300, kReport),
        VisibleItem(L"Button", IDC_ALARMOUT_ADD, L"Add", 150, 330, 70, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMOUT_DELETE, L"Del", 230, 330, 70, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMOUT_SAVE, L"Save", 310, 330, 70, 24, kButton),
        VisibleItem(L"Button", IDC_ALARMOUT_QUIT, L"Quit", 390, 330, 70, 24, kButton),
    };
    RegisterDialogTemplate(dialog);
}

// Laid out in pixels for the 522 x 653 window the dialog is given; the tabs are 65 x 39 each.
void RegisterGlobalDialog()
{
    constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kNumber = WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
    // A group box is only a frame, so it gets no WS_TABSTOP and the Tab key passes it by.
    constexpr DWORD kGroup = BS_GROUPBOX;
    DialogTemplate dialog = Template(IDD_GLOBAL_ALARM, L"AlarmGlobal", kPopupStyle, 516, 624);
    // The order of the items is also the tab order. Frames and labels have ids of their own, 1164
    // to 1177, so each can be reached when the page changes. The assistant block is the video
    // block moved down by 96, for example 244 to 340 and 272 to 368. Each hidden fixed box
    // overlaps the seconds field that starts at the same 316. The TV-wall controls lie over the
    // other page and start hidden. The window-count buttons numbered from IDC_GLOBAL_SPLIT_FIRST
    // are not among these items.
    dialog.items = {
        VisibleItem(WC_TABCONTROL, IDC_GLOBAL_TABS, L"", 8, 8, 500, 44, TCS_FIXEDWIDTH | WS_TABSTOP),
        VisibleItem(L"Button", 1164, L"ConfigInfo", 8, 60, 500, 500, kGroup),
        // Sound.
        VisibleItem(L"Button", 1165, L"RelateAudio", 20, 84, 476, 128, kGroup),
        VisibleItem(L"Button", IDC_GLOBAL_AUDIO, L"Start", 34, 106, 120, 20, kCheck),
        VisibleItem(L"Static", 1166, L"AlarmAudio", 34, 138, 90, 18, 0),
        VisibleItem(L"Edit", IDC_GLOBAL_SOUND_FILE, L"", 128, 136, 270, 22, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL),
        VisibleItem(L"Button", IDC_GLOBAL_BROWSE, L"Browser", 406, 135, 76, 24, kButton),
        Hidden(L"Button", IDC_GLOBAL_AUDITION, L"Audition", 406, 105, 76, 24, kButton),
        VisibleItem(L"Static", 1167, L"TimeSpan", 34, 174, 90, 18, 0),
        VisibleItem(L"ComboBox", IDC_GLOBAL_AUDIO_SPAN, L"", 128, 170, 180, 120, kCombo),
        Hidden(L"Button", IDC_GLOBAL_AUDIO_FIXED, L"\u56fa\u5b9a", 316, 172, 20, 20, kCheck),
        VisibleItem(L"Edit", IDC_GLOBAL_AUDIO_SECONDS, L"", 316, 170, 70, 22, kNumber),
        VisibleItem(L"Static", 1168, L"Second", 392, 174, 60, 18, 0),
        // Pop-up video.
        VisibleItem(L"Button", 1169, L"RelateVideo", 20, 222, 476, 86, kGroup),
        VisibleItem(L"Button", IDC_GLOBAL_VIDEO, L"Start", 34, 244, 120, 20, kCheck),
        VisibleItem(L"Static", 1170, L"TimeSpan", 34, 276, 90, 18, 0),
        VisibleItem(L"ComboBox", IDC_GLOBAL_VIDEO_SPAN, L"", 128, 272, 180, 120, kCombo),
        Hidden(L"Button", IDC_GLOBAL_VIDEO_FIXED, L"\u56fa\u5b9a", 316, 274, 20, 20, kCheck),
        VisibleItem(L"Edit", IDC_GLOBAL_VIDEO_SECONDS, L"", 316, 272, 70, 22, kNumber),
        VisibleItem(L"Static", 1171, L"Second", 392, 276, 60, 18, 0),
        Hidden(L"Edit", IDC_GLOBAL_POPUP, L"", 440, 244, 40, 22, kNumber),
        // Assistant.
        VisibleItem(L"Button", 1172, L"RelateAssist", 20, 318, 476, 86, kGroup),
        VisibleItem(L"Button", IDC_GLOBAL_ASSIST, L"Start", 34, 340, 120, 20, kCheck),
        VisibleItem(L"Static", 1173, L"TimeSpan", 34, 372, 90, 18, 0),
        VisibleItem(L"ComboBox", IDC_GLOBAL_ASSIST_SPAN, L"", 128, 368, 180, 120, kCombo),
        Hidden(L"Button", IDC_GLOBAL_ASSIST_FIXED, L"\u56fa\u5b9a", 316, 370, 20, 20, kCheck),
        VisibleItem(L"Edit", IDC_GLOBAL_ASSIST_SECONDS, L"", 316, 368, 70, 22, kNumber),
        VisibleItem(L"Static", 1174, L"Second", 392, 372, 60, 18, 0),
        // Recording, report and outputs.
        VisibleItem(L"Button", 1175, L"RelateOther", 20, 414, 476, 130, kGroup),
        VisibleItem(L"Button", IDC_GLOBAL_RECORD, L"Alarm Record", 34, 436, 160, 20, kCheck),
        VisibleItem(L"Static", 1176, L"TimeSpan", 210, 438, 80, 18, 0),
        VisibleItem(L"Edit", IDC_GLOBAL_RECORD_MINUTES, L"", 292, 434, 60, 22, kNumber),
        VisibleItem(L"Static", 1177, L"Min", 358, 438, 60, 18, 0),
        VisibleItem(L"Button", IDC_GLOBAL_REPORT, L"RelateAlarm", 34, 472, 200, 20, kCheck),
        VisibleItem(L"Button", IDC_GLOBAL_OUTPUT, L"RelateAlarmOut", 34, 506, 200, 20, kCheck),
        Hidden(L"Button", IDC_GLOBAL_MAP, L"EMap", 250, 472, 200, 20, kCheck),
        // The TV-wall page, shown instead of the others.
        Hidden(L"Static", IDC_GLOBAL_WALL_LABEL, L"TvWall", 20, 66, 60, 18, 0),
        Hidden(L"ComboBox", IDC_GLOBAL_WALL_COMBO, L"", 84, 62, 300, 200, kCombo),
        Hidden(L"Button", IDC_GLOBAL_WALL_GROUP, L"ScreenDivision", 8, 96, 500, 420, kGroup),
        VisibleItem(L"Button", IDC_GLOBAL_SAVE, L"Save", 334, 584, 80, 26, kButton),
        Hidden(L"Button", IDC_GLOBAL_OK, L"OK", 250, 584, 80, 26, kButton),
        VisibleItem(L"Button", IDC_GLOBAL_EXIT, L"Exit", 424, 584, 80, 26, kButton),
    };
    RegisterDialogTemplate(dialog);
}

}  // namespace

void RegisterAlarmConfigResources()
{
    // Lasts for the whole run, so later calls return at once. It is a plain flag without a lock,
    // which suits calls from a single thread.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The eleven builders share no state and use different ids, so none depends on another having
    // run. A new dialog needs its own id and a call here.
    RegisterTaskDialog();
    RegisterIdmsChooser();
    RegisterPlanDialog();
    RegisterGlobalDialog();
    RegisterRelateEditor();
    RegisterTypeChooser();
    RegisterLinkedCameraEditor();
    RegisterChannelTree();
    RegisterLinkedChannelPicker();
    RegisterOutputEditor();
    RegisterAlarmOutList();
}

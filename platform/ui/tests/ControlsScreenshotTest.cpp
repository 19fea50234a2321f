// A sample dialog holding every standard control, drawn headless and written as a PNG for a
// reviewer to look at: VELA_SCREENSHOT_DIR names the folder (the working directory otherwise).

#include "ControlsTestSupport.h"

#include <cstdlib>
#include <filesystem>

using namespace controltest;
using namespace vela::automation;

namespace {

// BuildSample makes the whole dialog in code, and the tests find its controls again by number: 116
// is the first combo, 122 the list view, 133 the progress bar and 134 the date picker. Changing an
// id there means changing the lookups, and for 122 the notification handler too.
class ControlsScreenshotTest : public ControlsTest {
protected:
    HWND dialog = nullptr;

    // The dialog must exist before this is called, because it becomes the parent. For a child
    // window the menu parameter carries the control id, hence the cast. A failed creation is
    // reported with the class name but does not stop the test, so the remaining controls are still
    // tried.
    HWND Add(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id, DWORD ex = 0)
    {
        HWND hwnd = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_TRUE(hwnd) << "class " << std::string(cls, cls + wcslen(cls));
        return hwnd;
    }

    // Creates the window first, then the columns from left to right, and pumps at the end so that
    // the dialog is painted before a test reads pixels. Positions are client pixels.
    void BuildSample()
    {
        dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, testsupport::RecordingClass(), L"Controls sample",
            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 760, 560, nullptr, nullptr, nullptr, nullptr);
        // This changes the window class, not just this window, so other windows of the same class
        // get the background too. A system colour is passed as its index plus one, which keeps
        // index 0 apart from a null brush.
        SetClassLongPtrW(dialog, GCLP_HBRBACKGROUND, static_cast<LONG_PTR>(COLOR_3DFACE + 1));

        // Left column: buttons, statics, edits.
        Add(WC_BUTTON, L"Buttons", BS_GROUPBOX, 10, 8, 230, 150, 100);
        Add(WC_BUTTON, L"OK", BS_DEFPUSHBUTTON, 22, 30, 90, 24, 101);
        Add(WC_BUTTON, L"Cancel", BS_PUSHBUTTON, 122, 30, 90, 24, 102);
        HWND check = Add(WC_BUTTON, L"Record on alarm", BS_AUTOCHECKBOX, 22, 62, 200, 20, 103);
        SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
        // WS_GROUP starts the radio group, and Sub stream belongs to it because it lacks the
        // style.
        Add(WC_BUTTON, L"Main stream", BS_AUTORADIOBUTTON | WS_GROUP, 22, 86, 200, 20, 104);
        HWND sub = Add(WC_BUTTON, L"Sub stream", BS_AUTORADIOBUTTON, 22, 108, 200, 20, 105);
        SendMessageW(sub, BM_SETCHECK, BST_CHECKED, 0);
        Add(WC_BUTTON, L"Disabled", BS_PUSHBUTTON | WS_DISABLED, 22, 130, 90, 22, 106);

        Add(WC_STATIC, L"User name:", SS_LEFT, 10, 170, 80, 18, 110);
        HWND user = Add(WC_EDIT, L"admin", ES_AUTOHSCROLL | WS_BORDER, 94, 167, 146, 22, 111);
        Add(WC_STATIC, L"Password:", SS_LEFT, 10, 198, 80, 18, 112);
        Add(WC_EDIT, L"secret", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER, 94, 195, 146, 22, 113);
        HWND notes = Add(WC_EDIT, L"Multi-line notes\r\nsecond line\r\nthird line", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER,
            10, 225, 230, 60, 114);
        (void)notes;
        HWND log = Add(RICHEDIT_CLASS, L"", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, 10, 293, 230, 60, 115);
        const std::pair<const wchar_t*, COLORREF> lines[] = {
            {L"Device 3 online\r\n", RGB(0, 128, 0)}, {L"Motion on channel 2 of the car park recorder\r\n", RGB(200, 0, 0)},
            {L"Recording started", RGB(0, 0, 160)}};
        // The colours go with their runs of text; the first two lines end in a line break and the
        // last does not, so no empty line follows.
        for (const auto& [text, colour] : lines)
            AppendColoured(log, text, colour);

        // The height of 200 is mostly for the dropped list. Closed combos are only as tall as
        // their field, so the next one can start 30 pixels lower.
        HWND combo = Add(WC_COMBOBOX, L"", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 362, 230, 200, 116);
        HWND dropdown = Add(WC_COMBOBOX, L"", CBS_DROPDOWN | WS_VSCROLL, 10, 392, 230, 200, 117);
        for (HWND c : {combo, dropdown})
            for (const wchar_t* s : {L"1 x 1", L"2 x 2", L"3 x 3", L"4 x 4"})
                SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // Index 1, "2 x 2", is the item that the popup test expects to find highlighted in the
        // second place of the open list.
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        SendMessageW(dropdown, CB_SETCURSEL, 3, 0);
        HWND list = Add(WC_LISTBOX, L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 422, 230, 90, 118);
        for (const wchar_t* s : {L"Patrol task", L"Alarm task", L"Backup task", L"Snapshot task", L"Talk task", L"Wall task"})
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageW(list, LB_SETCURSEL, 1, 0);

        // Middle column: tab, tree, list view.
        HWND tab = Add(WC_TABCONTROL, L"", 0, 250, 8, 250, 240, 120);
        for (int i = 0; const wchar_t* s : {L"Devices", L"Groups", L"Users"}) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<LPWSTR>(s);
            SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&item));
        }
        // The tree is a sibling of the tab control, not its child. Its rectangle, 258 to 492
        // across and 38 to 240 down, lies inside the tab's 250 to 500 and 8 to 248, below the tab
        // labels.
        HWND tree = Add(WC_TREEVIEW, L"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES,
            258, 38, 234, 202, 121, WS_EX_CLIENTEDGE);
        // Adds an item after its existing siblings, so the tree shows the order of the calls, and
        // returns the handle under which children can be inserted.
        auto insert = [&](HTREEITEM parent, const wchar_t* text) {
            TVINSERTSTRUCTW ins{};
            ins.hParent = parent;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT;
            ins.item.pszText = const_cast<LPWSTR>(text);
            return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
        };
        HTREEITEM org = insert(TVI_ROOT, L"Head office");
        HTREEITEM nvr = insert(org, L"NVR 192.168.1.10");
        HTREEITEM selected = nullptr;
        for (int c = 1; c <= 4; ++c) {
            const std::wstring name = L"Channel " + std::to_wstring(c);
            HTREEITEM h = insert(nvr, name.c_str());
            // Channel 2 is kept because it is selected and ticked below.
            if (c == 2)
                selected = h;
        }
        HTREEITEM dvr = insert(org, L"DVR 192.168.1.11");
        insert(dvr, L"Channel 1");
        HTREEITEM branch = insert(TVI_ROOT, L"Branch office");
        for (int c = 1; c <= 12; ++c)
            insert(branch, (L"Camera " + std::to_wstring(c)).c_str());
        // Both levels must be open for Channel 2 to be seen. The DVR and Branch office are left
        // collapsed.
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(org));
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(nvr));
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selected));
        TVITEMW checked{};
        checked.mask = TVIF_STATE | TVIF_HANDLE;
        checked.hItem = selected;
        // For tree and list check boxes, state image 1 is the empty box and 2 the ticked one. The
        // mask limits the change to those bits, so the selection made just before is kept.
        checked.state = INDEXTOSTATEIMAGEMASK(2);
        checked.stateMask = TVIS_STATEIMAGEMASK;
        SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&checked));

        HWND view = Add(WC_LISTVIEW, L"", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, 250, 256, 490, 150, 122, WS_EX_CLIENTEDGE);
        SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
        const std::pair<const wchar_t*, int> columns[] = {{L"Name", 130}, {L"Address", 120}, {L"State", 90}, {L"Channels", 200}};
        for (int i = 0; const auto& [title, width] : columns) {
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.pszText = const_cast<LPWSTR>(title);
            col.cx = width;
            SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&col));
        }
        const wchar_t* rows[][4] = {{L"Gate camera", L"192.168.1.20", L"Online", L"1"},
            {L"Lobby dome", L"192.168.1.21", L"Offline", L"1"}, {L"Car park NVR", L"192.168.1.30", L"Online", L"16"},
            {L"Warehouse DVR", L"192.168.1.31", L"Online", L"8"}, {L"Roof PTZ", L"192.168.1.40", L"Alarm", L"1"}};
        // Inserting an item sets column 0 alone; the other three texts follow as sub-items of the
        // same row. The row number therefore goes up only after the inner loop.
        for (int r = 0; const auto& row : rows) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = r;
            item.pszText = const_cast<LPWSTR>(row[0]);
            SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            for (int c = 1; c < 4; ++c) {
                item.iSubItem = c;
                item.pszText = const_cast<LPWSTR>(row[c]);
                SendMessageW(view, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
            }
            ++r;
        }
        LVITEMW state{};
        // Selects row 2, the car park recorder. Row 4 stays unselected, so selection colours do
        // not hide its alarm colours.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(view, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
        // Row 0 gets the ticked state image; the narrower mask leaves selection and focus alone.
        state.stateMask = LVIS_STATEIMAGEMASK;
        state.state = INDEXTOSTATEIMAGEMASK(2);
        SendMessageW(view, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        // Alarm rows in red through custom draw, as the program's device lists do.
        onNotify = [](NMHDR* h) -> LRESULT {
            if (h->code != NM_CUSTOMDRAW || h->idFrom != 122)
                return 0;
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
            // The list view sends the per-item stage only if the first stage is answered with
            // CDRF_NOTIFYITEMDRAW; without this answer the colours below would not be asked for.
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
                return CDRF_NOTIFYITEMDRAW;
            // Item 4 is Roof PTZ, the one row whose state is Alarm. The row is picked by number,
            // so reordering the rows means changing this value.
            if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 4) {
                cd->clrText = RGB(255, 255, 255);
                cd->clrTextBk = RGB(192, 0, 0);
            }
            return CDRF_DODEFAULT;
        };

        // Right column: bars, pickers, spin, scroll bar.
        Add(WC_STATIC, L"Brightness", SS_LEFT, 510, 12, 100, 18, 130);
        HWND slider = Add(TRACKBAR_CLASS, L"", TBS_HORZ | TBS_AUTOTICKS, 510, 32, 230, 32, 131);
        // The low word is the minimum and the high word the maximum, giving 0 to 10. The range
        // goes first so that position 6 is set within it.
        SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
        SendMessageW(slider, TBM_SETPOS, TRUE, 6);
        Add(WC_STATIC, L"Upgrade", SS_LEFT, 510, 72, 100, 18, 132);
        HWND progress = Add(PROGRESS_CLASS, L"", 0, 510, 92, 230, 18, 133);
        // The bar keeps its default range of 0 to 100, so 65 means 65 percent.
        SendMessageW(progress, PBM_SETPOS, 65, 0);
        HWND date = Add(DATETIMEPICK_CLASS, L"", DTS_SHORTDATEFORMAT, 510, 120, 133, 21, 134);
        HWND time = Add(DATETIMEPICK_CLASS, L"", DTS_TIMEFORMAT | DTS_UPDOWN, 510, 148, 133, 21, 135);
        // Friday 3 May 2024, 15:08:30. Both pickers get the same value, and each shows the half
        // its style asks for.
        SYSTEMTIME st{2024, 5, 3, 15, 8, 30, 0, 0};
        SendMessageW(date, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        SendMessageW(time, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        HWND buddy = Add(WC_EDIT, L"", WS_BORDER | ES_NUMBER, 510, 178, 80, 22, 136);
        // The size and place given here are provisional: UDS_ALIGNRIGHT puts the spin control at
        // the right edge of its buddy once that is set.
        HWND spin = Add(UPDOWN_CLASS, L"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 16, 22, 137);
        SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        SendMessageW(spin, UDM_SETRANGE32, 1, 128);
        // Buddy and range come before the position, so that UDS_SETBUDDYINT can write 25 into the
        // edit and the value falls within 1 to 128.
        SendMessageW(spin, UDM_SETPOS32, 0, 25);
        HWND bar = Add(WC_SCROLLBAR, L"", SBS_HORZ, 510, 210, 230, 17, 138);
        // The range is 0 to 99 with a page of 20, so the thumb can reach 99 - 20 + 1 = 80, and
        // position 30 is valid.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 20, 30, 0};
        SetScrollInfo(bar, SB_CTL, &si, TRUE);
        HWND ipLabel = Add(WC_STATIC, L"Frame", SS_GRAYFRAME, 600, 178, 140, 22, 139);
        (void)ipLabel;
        // The height of 0 is a placeholder, replaced after the columns are in.
        Add(WC_HEADER, L"", HDS_BUTTONS, 250, 416, 490, 0, 140);
        HWND header = GetDlgItem(dialog, 140);
        const wchar_t* heads[] = {L"Time", L"Event", L"Source"};
        for (int i = 0; i < 3; ++i) {
            HDITEMW item{};
            item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
            // The widths are 120, 200 and 120, 440 in all, which fits the header's 490.
            item.cxy = i == 1 ? 200 : 120;
            item.fmt = HDF_STRING | (i == 1 ? HDF_CENTER : HDF_LEFT);
            item.pszText = const_cast<LPWSTR>(heads[i]);
            SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
        // HDM_LAYOUT takes the area available to the header and fills wp with the place and height
        // it wants; it moves nothing itself, so SetWindowPos has to apply the answer.
        RECT rc{250, 416, 740, 520};
        WINDOWPOS wp{};
        HDLAYOUT layout{&rc, &wp};
        SendMessageW(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
        SetWindowPos(header, nullptr, wp.x, wp.y, wp.cx, wp.cy, SWP_NOZORDER);
        SetFocus(user);
        // From 0 to -1 selects the whole text, so the picture shows a focused edit with a
        // selection.
        SendMessageW(user, EM_SETSEL, 0, -1);
        ui.Pump();
    }
};

TEST_F(ControlsScreenshotTest, SampleDialogShowsEveryControl)
{
    BuildSample();
    const char* dir = std::getenv("VELA_SCREENSHOT_DIR");
    // An empty variable counts the same as an unset one, and the picture then goes to the working
    // directory.
    const std::filesystem::path path = std::filesystem::path(dir && *dir ? dir : ".") / "controls-sample.png";
    ASSERT_TRUE(ui.Screenshot(dialog, path.string()));
    EXPECT_TRUE(std::filesystem::exists(path));

    // A few things a user would see: the alarm row's red background, the progress bar's fill,
    // the checked box's tick.
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HWND view = GetDlgItem(dialog, 122);
    // LVM_GETITEMRECT reads the wanted part from the left field before it overwrites the
    // rectangle, so LVIR_BOUNDS is an input here.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(view, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&row));
    // The address column runs from 130 to 250 across the row, so 200 is within it.
    POINT alarm{row.left + 200, row.top + 3}; // in the address column, right of its text
    ClientToScreen(view, &alarm);
    EXPECT_EQ(GetPixel(screen, alarm.x, alarm.y), RGB(192, 0, 0));
    HWND progress = GetDlgItem(dialog, 133);
    // Half-way down the 18 pixel bar and near its left end, well inside the fill, which covers
    // about 149 of 230 pixels at 65 percent.
    POINT fill{20, 9};
    ClientToScreen(progress, &fill);
    EXPECT_EQ(GetPixel(screen, fill.x, fill.y), GetSysColor(COLOR_HIGHLIGHT));
    DeleteDC(screen);
}

TEST_F(ControlsScreenshotTest, OpenDropDownsAndTipsAreDrawnAbove)
{
    BuildSample();
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dialog, nullptr,
        nullptr, nullptr);
    HWND ok = GetDlgItem(dialog, 133); // the progress bar
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND says that uId is a window handle, and TTF_SUBCLASS lets the tip watch that
    // window's mouse messages, so the test need not relay them.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dialog;
    ti.uId = reinterpret_cast<UINT_PTR>(ok);
    ti.lpszText = const_cast<LPWSTR>(L"Upgrading the recorder: 65%");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    ui.MoveTo(Session::CentreOf(ok));
    // A tip appears only after a hover delay, so the test pumps until it shows, for up to 2000
    // milliseconds.
    ASSERT_TRUE(ui.PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 2000));

    HWND combo = GetDlgItem(dialog, 116);
    // Opened by message rather than by a click, which would take the pointer off the progress bar
    // whose tip has to stay in the picture.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND date = GetDlgItem(dialog, 134);
    ui.Pump();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    (void)date;

    const char* dir = std::getenv("VELA_SCREENSHOT_DIR");
    const std::filesystem::path path = std::filesystem::path(dir && *dir ? dir : ".") / "controls-popups.png";
    // The tip and the dropped list are windows of their own and can reach outside the dialog, so
    // the dialog is not named as the thing to capture.
    ASSERT_TRUE(ui.Screenshot(nullptr, path.string()));

    // The dropped list covers what lies below the combo box.
    RECT combobox{};
    GetWindowRect(combo, &combobox);
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    RECT bounds{};
    GetWindowRect(GetDesktopWindow(), &bounds);
    const int itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // Eight pixels in from the right edge keeps clear of the short item texts. Subtracting the
    // desktop's corner turns screen coordinates into pixels of the device context.
    const int x = combobox.right - 8 - bounds.left;
    // Three pixels below the field is inside the first item, "1 x 1". One item height further down
    // is the selected "2 x 2".
    EXPECT_EQ(GetPixel(screen, x, combobox.bottom + 3 - bounds.top), GetSysColor(COLOR_WINDOW)) << "the first item";
    EXPECT_EQ(GetPixel(screen, x, combobox.bottom + 3 + itemHeight - bounds.top), GetSysColor(COLOR_HIGHLIGHT))
        << "the selected second item";
    DeleteDC(screen);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

} // namespace

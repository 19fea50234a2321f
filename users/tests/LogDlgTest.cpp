/*
 * Drives the log window against a real SQLite database, with the clock held at a virtual moment so
 * that "today" is the same on every run. Rows go straight into the database and reach the list
 * when the query button is pressed, which fetches them by time range, user and device. Choosing a
 * type then narrows what was fetched without another query, while export writes all that was
 * fetched. The fixture prepares clock, database and organisation tree before it creates the
 * window, and resets tree and clock after the window is gone.
 */
#include "users/LogDlg.h"
#include "users/LogTreeDlg.h"

#include "LogTestHost.h"

#include "LogResources.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/OrganizationTreeFill.h"
#include "win/Controls.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace vela::automation;

namespace {

tagLogData Row(const char* time, const char* user, const char* operation, int category, int type,
               const char* objectId = "", int objectKind = 1)
{
    tagLogData row;
    // Zeroed first, so the fields not named below hold zero or empty text. The snprintf calls then
    // cut each text to its field, end mark included. The details repeat the time, which lets a
    // check tell which row it is looking at.
    std::memset(&row, 0, sizeof(row));
    std::snprintf(row.time, sizeof row.time, "%s", time);
    std::snprintf(row.user, sizeof row.user, "%s", user);
    std::snprintf(row.operation, sizeof row.operation, "%s", operation);
    std::snprintf(row.result, sizeof row.result, "Par");
    std::snprintf(row.details, sizeof row.details, "details of %s", time);
    std::snprintf(row.objectId, sizeof row.objectId, "%s", objectId);
    row.category = category;
    row.type = type;
    row.objectKind = objectKind;
    row.language = 2;
    return row;
}

// The log window of a logged-in operator on 2014-03-21 15:30, shown from the menu. Its pictures
// (log-query.png after a query with the type tree, log-picker.png with the device picker open)
// come from one command:
//   VELA_SCREENSHOT_DIR=<folder> build/test/tests/users_tests --gtest_filter='LogDlgTest.*'

class LogDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zone and clock come first because the window fills its range from the current day when
        // it is shown. In UTC the instant below reads 15:30 on any machine, whatever its own time
        // zone.
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1395415800000LL);  // 2014-03-21 15:30:00
        ASSERT_TRUE(host.OpenDatabase());
        SetOrgTreeEnvironment(&host.cache, static_cast<IOrgTreeQueries*>(&host.library), 0);
        ASSERT_TRUE(dialog.Create(nullptr));
        Show();
    }
    void TearDown() override
    {
        // The window goes first, while the tree environment it was created with is still in place.
        // The environment is then cleared because it points into host, which ends with this test.
        dialog.DestroyWindow();
        SetOrgTreeEnvironment(nullptr, static_cast<IOrgTreeQueries*>(nullptr), 0);
        PlatformClock::SetReal();
    }
    void Show()
    {
        dialog.ShowLogWindow(RECT{0, 0, 1024, 768});
        ui.Pump();
    }
    void Store(std::vector<tagLogData> rows)
    {
        // Expects the call to report as many rows as it was given. A failed ASSERT leaves just
        // this helper, not the test that called it. The list doesn't show the new rows until the
        // next Query.
        ASSERT_EQ(vela_SQLite_AddLogDataBatch(host.database, rows.data(), static_cast<int>(rows.size())),
                  static_cast<int>(rows.size()));
    }
    HWND Control(int id) { return ui.Control(dialog.GetSafeHwnd(), id); }
    HWND List() { return Control(IDC_LOG_LIST); }
    int RowCount() { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }
    void Query()
    {
        PressButton(ui, Control(IDC_LOG_QUERY));
        ui.Pump();
    }
    // The date and the time of one bound sit in two separate controls, so moving a bound takes two
    // calls. The tests pass midnight to the date control and the real time of day to the time
    // control.
    void SetPicker(int id, WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
    {
        SYSTEMTIME time{};
        time.wYear = year;
        time.wMonth = month;
        time.wDay = day;
        time.wHour = hour;
        time.wMinute = minute;
        time.wSecond = second;
        SendMessageW(Control(id), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    }
    SYSTEMTIME Picker(int id)
    {
        SYSTEMTIME time{};
        SendMessageW(Control(id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        return time;
    }
    void ChooseType(const std::vector<std::wstring>& path)
    {
        HWND tree = Control(IDC_LOG_TYPE_TREE);
        HTREEITEM item = FindTreeItem(tree, path);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(SelectTreeItem(ui, tree, item));
        ui.Pump();
    }
    void FillPicker()
    {
        // The cache has to be rebuilt before the message is sent, since the message tells the
        // picker that the devices have changed. It also clears a device filter that is already
        // set.
        host.cache.Rebuild();
        dialog.Picker()->SendMessage(WM_DEVICE_LIST_CHANGED);
        ui.Pump();
    }
    // Exports through the save dialog under the name given; the message box's text.
    std::wstring Export(const std::wstring& path)
    {
        ui.AnswerMessageBoxes(IDOK);
        // The save dialog opens while the button press is still being handled, so the action that
        // fills it in has to be registered beforehand. It refers to path and is removed before
        // this call returns.
        const int watcher = ui.WhenWindowOpens(L"Save As", [&](HWND save) {
            SetEditText(ui, ui.Control(save, kFileDialogName), path);
            ui.Click(ui.Control(save, IDOK));
        });
        PressButton(ui, Control(IDC_LOG_EXPORT));
        ui.Pump();
        ui.RemoveWatcher(watcher);
        return ui.MessageBoxes().empty() ? L"" : ui.MessageBoxes().back().text;
    }
    std::string FileText(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream contents;
        contents << file.rdbuf();
        return contents.str();
    }
    void Screenshot(HWND window, const char* name)
    {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(ui.Screenshot(window, std::string(folder) + "/" + name));
        }
    }

    LogTestHost host;
    Session ui;
    CLogDlg dialog{host};
};

}  // namespace

TEST_F(LogDlgTest, OpensWithTodaysRangeAnEmptyListAndTheTypeTree)
{
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(host.popupHides, 1);
    EXPECT_EQ(ReadText(dialog.GetSafeHwnd()), L"Log-admin");
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Picker(IDC_LOG_START_DATE).wDay, 21);
    EXPECT_EQ(Picker(IDC_LOG_START_TIME).wHour, 0);
    EXPECT_EQ(Picker(IDC_LOG_END_TIME).wHour, 23);
    EXPECT_EQ(Picker(IDC_LOG_END_TIME).wSecond, 59);
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_LOG_CLEAN)));
    EXPECT_FALSE(IsWindowVisible(Control(IDC_LOG_DELETE_ONE)));
    EXPECT_FALSE(IsWindowVisible(Control(IDC_LOG_TYPE_COMBO)));
    EXPECT_EQ(ComboSelection(Control(IDC_LOG_USER_COMBO)), L"admin");
    HWND tree = Control(IDC_LOG_TYPE_TREE);
    for (const std::vector<std::wstring>& path :
         std::vector<std::vector<std::wstring>>{{L"AllInfo", L"EventInfo", L"ServerType"},
                                                {L"AllInfo", L"EventInfo", L"EmpType"},
                                                {L"AllInfo", L"OptionInfo", L"LocalRecordType"},
                                                {L"AllInfo", L"AlarmInfo"}})
        EXPECT_NE(FindTreeItem(tree, path), nullptr) << std::string(path.back().begin(), path.back().end());
    EXPECT_EQ(ListCellText(List(), -1, 0), L"");
}

TEST_F(LogDlgTest, QueryRangeMayBeOneInstantButNotBackwards)
{
    Store({Row("2014-03-21 10:00:00", "admin", "Open video", 2, 12)});
    // Start and end are both 10:00:00, the second of the stored row. Finding it shows that both
    // ends belong to the range.
    SetPicker(IDC_LOG_START_DATE, 2014, 3, 21, 0, 0, 0);
    SetPicker(IDC_LOG_START_TIME, 2014, 3, 21, 10, 0, 0);
    SetPicker(IDC_LOG_END_DATE, 2014, 3, 21, 0, 0, 0);
    SetPicker(IDC_LOG_END_TIME, 2014, 3, 21, 10, 0, 0);
    ui.AnswerMessageBoxes(IDOK);
    Query();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(RowCount(), 1);

    // One second before the start is enough to be refused. The earlier query raised no box, so
    // exactly one is expected, and the row it found stays in the list.
    SetPicker(IDC_LOG_END_TIME, 2014, 3, 21, 9, 59, 59);
    Query();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Begin Date greater than End Date!");
    EXPECT_EQ(ui.MessageBoxes()[0].caption, L"System Prompt");
    EXPECT_EQ(GetFocus(), Control(IDC_LOG_START_DATE));
    EXPECT_EQ(RowCount(), 1) << "the refused query leaves the list as it was";
}

TEST_F(LogDlgTest, RowsAreNumberedFromTheCountAtTheTopAndBoundedByTheLogNumber)
{
    std::vector<tagLogData> rows;
    // One row for each second from 01:00:00 on: row 119 is 01:01:59 and row 799 is 01:13:19. The
    // hour stays 1, as 800 seconds don't fill one.
    for (int i = 0; i < 800; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2014-03-21 %02d:%02d:%02d", 1 + i / 3600, (i / 60) % 60, i % 60);
        rows.push_back(Row(time, "admin", "Open video", 2, 12));
    }
    Store(std::vector<tagLogData>(rows.begin(), rows.begin() + 120));
    Query();
    ASSERT_EQ(RowCount(), 120);
    // The numbers run down while the times run up: the oldest row is at the top with the count,
    // 120, and the newest at the bottom with 1.
    EXPECT_EQ(ListCellText(List(), 0, 0), L"120");
    EXPECT_EQ(ListCellText(List(), 119, 0), L"1");
    EXPECT_EQ(ListCellText(List(), 0, 1), L"2014-03-21 01:00:00");
    EXPECT_EQ(ListCellText(List(), 119, 1), L"2014-03-21 01:01:59");
    EXPECT_EQ(ListCellText(List(), 0, 2), L"Open video");
    EXPECT_EQ(ListCellText(List(), 0, 3), L"Par");
    EXPECT_EQ(ListCellText(List(), 0, 4), L"details of 2014-03-21 01:00:00");
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_LOG_CLEAN)));

    Store(std::vector<tagLogData>(rows.begin() + 120, rows.end()));
    // A stored log number outside 500..50000 is held to it.
    for (int logCount : {500, 10, -3}) {
        host.logCount = logCount;
        Query();
        EXPECT_EQ(RowCount(), 500) << logCount;
        // Of the 800 rows the newest 500 are fetched, rows 300 to 799, so the last line holds row
        // 799. The values 10 and -3 lie under the lower bound and give the same 500 rows.
        EXPECT_EQ(ListCellText(List(), 499, 1), L"2014-03-21 01:13:19") << "the newest rows are fetched";
    }
    // The limit is now above the number of stored rows, so all 800 come back.
    host.logCount = 1000;
    Query();
    EXPECT_EQ(RowCount(), 800);
}

TEST_F(LogDlgTest, TypeTreeNarrowsTheFetchedRowsAndCleanEmptiesTheList)
{
    // The category, the number before the last, picks the main branch: 3 is AlarmInfo, 2 is
    // OptionInfo and 1 is EventInfo. The last number picks the branch below it, as 12 does for
    // RealPlayType. So OptionInfo finds the rows with 12 and 15, and EventInfo those with 11 and
    // 18.
    Store({Row("2014-03-21 09:00:00", "admin", "Alarm appear", 3, 17),
           Row("2014-03-21 09:00:01", "admin", "Open video", 2, 12),
           Row("2014-03-21 09:00:02", "admin", "Play playback", 2, 15),
           Row("2014-03-21 09:00:03", "admin", "Start up CMS", 1, 11),
           Row("2014-03-21 09:00:04", "admin", "Update file", 1, 18)});
    Query();
    EXPECT_EQ(RowCount(), 5);
    ChooseType({L"AllInfo", L"AlarmInfo"});
    EXPECT_EQ(dialog.TypeFilter(), 3);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(ListCellText(List(), 0, 2), L"Alarm appear");
    // The numbering follows the rows shown, not the five fetched, so the one row left gets 1.
    EXPECT_EQ(ListCellText(List(), 0, 0), L"1");
    ChooseType({L"AllInfo", L"OptionInfo", L"RealPlayType"});
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(ListCellText(List(), 0, 2), L"Open video");
    ChooseType({L"AllInfo", L"OptionInfo"});
    EXPECT_EQ(RowCount(), 2);
    ChooseType({L"AllInfo", L"EventInfo"});
    EXPECT_EQ(RowCount(), 2) << "the update row is an event";
    ChooseType({L"AllInfo"});
    EXPECT_EQ(RowCount(), 5);

    PressButton(ui, Control(IDC_LOG_CLEAN));
    ui.Pump();
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_LOG_CLEAN)));
    // Choosing a type again brings nothing back: Clean has dropped the fetched rows, not just
    // emptied the view.
    ChooseType({L"AllInfo", L"AlarmInfo"});
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(LogDlgTest, AnotherUsersLogsAfterTheLockCodeWasConfirmed)
{
    Store({Row("2014-03-21 09:00:00", "admin", "Open video", 2, 12),
           Row("2014-03-21 09:00:01", "guest", "Stop video", 2, 12)});
    // The user list is made from the folders under "log". The guest folder is there from the
    // start, yet the box offers one name until the lock code is confirmed; then it offers all
    // three folders.
    std::filesystem::create_directories(host.folder / "log" / "guest");
    std::filesystem::create_directories(host.folder / "log" / "admin");
    dialog.FillUserCombo();
    EXPECT_EQ(SendMessageW(Control(IDC_LOG_USER_COMBO), CB_GETCOUNT, 0, 0), 1) << "without the lock code";

    host.lockCodeConfirmed = true;
    std::filesystem::create_directories(host.folder / "log" / "night shift supervisor of the west gate");
    dialog.FillUserCombo();
    EXPECT_EQ(SendMessageW(Control(IDC_LOG_USER_COMBO), CB_GETCOUNT, 0, 0), 3);
    ASSERT_TRUE(ChooseComboItem(ui, Control(IDC_LOG_USER_COMBO), L"guest"));
    // The list opened wide enough for the longest name, wider than the box itself.
    RECT box{};
    GetWindowRect(Control(IDC_LOG_USER_COMBO), &box);
    EXPECT_GT(SendMessageW(Control(IDC_LOG_USER_COMBO), CB_GETDROPPEDWIDTH, 0, 0), 2 * (box.right - box.left));
    Query();
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(ListCellText(List(), 0, 2), L"Stop video");
}

TEST_F(LogDlgTest, DevicePickerOpensUnderTheEditAndPicksAnAlarmHostForTheQuery)
{
    // The first and third rows share the id "H-1" but differ in kind, 6 and 2. The query after
    // picking the alarm host must return just the first, which shows that id and kind both have to
    // match.
    Store({Row("2014-03-21 09:00:00", "admin", "Host arm", 3, 17, "H-1", 6),
           Row("2014-03-21 09:00:01", "admin", "Open video", 2, 12, "100", 2),
           Row("2014-03-21 09:00:02", "admin", "Host clear", 3, 17, "H-1", 2)});
    FillPicker();
    HWND edit = Control(IDC_LOG_DEVICE_EDIT);
    // The edit is disabled so that nobody can type in it. Windows hands a click on a disabled
    // child to its parent, which is how the dialog still learns of it and opens the picker.
    EXPECT_FALSE(IsWindowEnabled(edit));
    ui.Click(edit);
    ui.Pump();
    CLogTreeDlg* picker = dialog.Picker();
    ASSERT_TRUE(picker->IsWindowVisible());
    RECT editRect{}, pickerRect{};
    GetWindowRect(edit, &editRect);
    GetWindowRect(picker->GetSafeHwnd(), &pickerRect);
    EXPECT_EQ(pickerRect.left, editRect.left);
    EXPECT_EQ(pickerRect.top, editRect.bottom);
    EXPECT_EQ(pickerRect.right - pickerRect.left, 236);
    EXPECT_EQ(pickerRect.bottom - pickerRect.top, 477);
    Screenshot(picker->GetSafeHwnd(), "log-picker.png");

    CMyTreeCtrl& tree = picker->Tree();
    HTREEITEM hostItem = tree.FindNodeItem(FL_NODE_ALARMHOST, "H-1");
    ASSERT_NE(hostItem, nullptr);
    // The item is scrolled into view first, because GetItemRect fails for an item that isn't
    // visible. Its rectangle is in the tree's client coordinates, so the middle is converted to
    // screen coordinates before the double click.
    tree.EnsureVisible(hostItem);
    RECT label{};
    ASSERT_TRUE(tree.GetItemRect(hostItem, &label, TRUE));
    POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    ClientToScreen(tree.GetSafeHwnd(), &at);
    ui.DoubleClick(at);
    ui.Pump();
    EXPECT_FALSE(picker->IsWindowVisible());
    EXPECT_EQ(ReadText(edit), L"Perimeter host");
    EXPECT_EQ(dialog.DeviceFilter().id, L"H-1");
    EXPECT_EQ(dialog.DeviceFilter().kind, 6);
    Query();
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(ListCellText(List(), 0, 2), L"Host arm");

    // An organisation change clears the filter.
    FillPicker();
    EXPECT_EQ(ReadText(edit), L"");
    // Kind 0 means that no device is chosen.
    EXPECT_EQ(dialog.DeviceFilter().kind, 0);
}

TEST_F(LogDlgTest, ClickElsewhereHidesThePickerWithoutChangingTheFilter)
{
    FillPicker();
    ui.Click(Control(IDC_LOG_DEVICE_EDIT));
    ui.Pump();
    ASSERT_TRUE(dialog.Picker()->IsWindowVisible());
    ui.Click(List());
    ui.Pump();
    EXPECT_FALSE(dialog.Picker()->IsWindowVisible());
    EXPECT_EQ(dialog.DeviceFilter().kind, 0);
    EXPECT_EQ(ReadText(Control(IDC_LOG_DEVICE_EDIT)), L"");
}

TEST_F(LogDlgTest, EnterAndEscapeNeitherCloseNorQuery)
{
    // The row lies in today's range, so a query started by Enter would show it. The count of 0
    // below therefore proves that none ran, even with the focus on the query button.
    Store({Row("2014-03-21 09:00:00", "admin", "Open video", 2, 12)});
    SetFocus(Control(IDC_LOG_QUERY));
    ui.PressKey(VK_RETURN);
    ui.PressKey(VK_ESCAPE);
    ui.Pump();
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_LOG_CLEAN)));
}

TEST_F(LogDlgTest, ResizingStretchesTheListAndTreeAndKeepsTheButtonsAtTheBottomLeft)
{
    auto at = [&](int id) {
        RECT rect{};
        GetWindowRect(Control(id), &rect);
        // Turns screen coordinates into the dialog's own, so the places can be compared before and
        // after resizing. The rectangle is passed as its two corner points, hence the 2.
        MapWindowPoints(nullptr, dialog.GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT list = at(IDC_LOG_LIST), tree = at(IDC_LOG_TYPE_TREE), check = at(IDC_LOG_QUERY),
               user = at(IDC_LOG_USER_COMBO);
    RECT window{};
    dialog.GetWindowRect(&window);
    // The window grows by 100 across and 60 down. The list takes both, the tree just the 60, the
    // query button moves down by 60 at its old size, and the user box stays where it was.
    dialog.MoveWindow(window.left, window.top, window.right - window.left + 100, window.bottom - window.top + 60);
    ui.Pump();
    const RECT list2 = at(IDC_LOG_LIST), tree2 = at(IDC_LOG_TYPE_TREE), check2 = at(IDC_LOG_QUERY),
               user2 = at(IDC_LOG_USER_COMBO);
    EXPECT_EQ(list2.left, list.left);
    EXPECT_EQ(list2.top, list.top);
    EXPECT_EQ(list2.right, list.right + 100);
    EXPECT_EQ(list2.bottom, list.bottom + 60);
    EXPECT_EQ(tree2.right, tree.right);
    EXPECT_EQ(tree2.bottom, tree.bottom + 60);
    EXPECT_EQ(check2.left, check.left);
    EXPECT_EQ(check2.top, check.top + 60);
    EXPECT_EQ(check2.bottom - check2.top, check.bottom - check.top);
    EXPECT_EQ(user2.left, user.left);
    EXPECT_EQ(user2.top, user.top);
}

TEST_F(LogDlgTest, ClosingAndReopeningShowsAnEmptyListWithTodaysRange)
{
    Store({Row("2014-03-20 09:00:00", "admin", "Open video", 2, 12)});
    SetPicker(IDC_LOG_START_DATE, 2014, 3, 20, 0, 0, 0);
    Query();
    ASSERT_EQ(RowCount(), 1);
    // Closing hides the window and doesn't destroy it, so the same object can be shown again. The
    // start date moved to the 20th goes back to the 21st.
    dialog.SendMessage(WM_CLOSE);
    ui.Pump();
    EXPECT_FALSE(dialog.IsWindowVisible());
    Show();
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Picker(IDC_LOG_START_DATE).wDay, 21);
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_LOG_CLEAN)));
}

TEST_F(LogDlgTest, ExportWritesTheHeaderAndEveryFetchedRowOrSaysItFailed)
{
    const std::filesystem::path file = host.folder / "export.csv";
    EXPECT_EQ(Export(file.wstring()), L"Log Export Success!");
    EXPECT_EQ(FileText(file), "Time,OpType,ErrorInfo,Event\r\n");

    Store({Row("2014-03-21 09:00:00", "admin", "Alarm appear", 3, 17),
           Row("2014-03-21 09:00:01", "admin", "Open video", 2, 12),
           Row("2014-03-21 09:00:02", "admin", "Stop video", 2, 12)});
    Query();
    // Leaves one row in the list, but the file is expected to hold all three fetched rows. They
    // are written newest first, the reverse of the order in the list.
    ChooseType({L"AllInfo", L"AlarmInfo"});
    ASSERT_EQ(RowCount(), 1);
    const std::filesystem::path rows = host.folder / "rows.csv";
    EXPECT_EQ(Export(rows.wstring()), L"Log Export Success!");
    EXPECT_EQ(FileText(rows), "Time,OpType,ErrorInfo,Event\r\n"
                              "[2014-03-21 09:00:02],Stop video,Par,details of 2014-03-21 09:00:02\r\n"
                              "[2014-03-21 09:00:01],Open video,Par,details of 2014-03-21 09:00:01\r\n"
                              "[2014-03-21 09:00:00],Alarm appear,Par,details of 2014-03-21 09:00:00\r\n");

    // A name without extension gets "velaa".
    EXPECT_EQ(Export((host.folder / "plain").wstring()), L"Log Export Success!");
    EXPECT_TRUE(std::filesystem::exists(host.folder / "plain.velaa"));

    // A file that cannot be written is reported, not called a success (a folder where no file
    // can be made, even by the superuser).
    EXPECT_EQ(Export(L"/proc/self/log-export.csv"), L"Failed to write file");
}

TEST_F(LogDlgTest, RetentionFromSystemXmlDeletesOldRowsBeforeEveryQuery)
{
    PlatformClock::SetVirtual(1396267200000LL);  // 2014-03-31 12:00:00
    Show();
    // The rows stand on both sides of the two limits. With a retention of 1, the time limit is
    // 2014-03-01 12:00:00, thirty days before the clock's 31 March. "limit" lies exactly on it and
    // is deleted, while "kept", one second later, stays. Deletion starts at 1971-01-01 00:00:00,
    // so "first" goes and "ancient", one second earlier, stays.
    Store({Row("1970-12-31 23:59:59", "admin", "ancient", 2, 12), Row("1971-01-01 00:00:00", "admin", "first", 2, 12),
           Row("2014-03-01 12:00:00", "admin", "limit", 2, 12), Row("2014-03-01 12:00:01", "admin", "kept", 2, 12)});
    auto remaining = [&] {
        std::vector<std::string> operations;
        for (const tagLogData& row : host.StoredRows())
            operations.push_back(row.operation);
        return operations;
    };
    const std::filesystem::path xml = host.folder / "admin" / "xml" / "system.xml";
    std::filesystem::create_directories(xml.parent_path());
    const std::vector<std::string> everything = {"ancient", "first", "limit", "kept"};
    // Files that give no retention delete nothing.
    for (const char* contents :
         {"", "not xml at all", "<System><Log/></System>", "<System><Log months=\"abc\"/></System>",
          "<System><Log months=\"0\"/></System>", "<System><Log months=\"-2\"/></System>",
          "<System><Other months=\"1\"/></System>", "<System><Log months=\"2000\"/></System>"}) {
        // The temporary stream replaces the old contents and closes at the end of the statement,
        // so the file is complete before Query reads it.
        std::ofstream(xml) << contents;
        Query();
        EXPECT_EQ(remaining(), everything) << contents;
    }
    std::filesystem::remove(xml);
    Query();
    EXPECT_EQ(remaining(), everything);

    // The first Log has no attribute and is passed over. The second gives 1 from its first
    // attribute, though that isn't called "months" and has a blank before the digit; the 7 after
    // it isn't used.
    std::ofstream(xml) << "<System><Log/><Log keep=\" 1\" other=\"7\"/></System>";
    Query();
    EXPECT_EQ(remaining(), (std::vector<std::string>{"ancient", "kept"}));
}

TEST_F(LogDlgTest, ClosedDatabaseGivesAnEmptyQueryView)
{
    Store({Row("2014-03-21 09:00:00", "admin", "Open video", 2, 12)});
    VELA_SQLITE_HANDLE database = host.database;
    // Without a database the query still completes: the list is empty, and Clean is enabled as
    // after any other query. The handle is put back at the end so that host finishes with the
    // database it opened.
    host.database = nullptr;
    Query();
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(IsWindowEnabled(Control(IDC_LOG_CLEAN)));
    host.database = database;
}

TEST_F(LogDlgTest, ScreenshotAfterAQuery)
{
    host.translations = {{L"Device", L"Device"}};
    Store({Row("2014-03-21 09:00:00", "admin", "Open video", 2, 12, "100", 2),
           Row("2014-03-21 09:05:00", "admin", "Alarm appear", 3, 17, "H-1", 6),
           Row("2014-03-21 09:10:00", "admin", "Play playback", 2, 15, "100", 2)});
    Query();
    ChooseType({L"AllInfo", L"OptionInfo"});
    EXPECT_EQ(RowCount(), 2);
    Screenshot(dialog.GetSafeHwnd(), "log-query.png");
}

TEST(LogRetention, DemonstrationSiteKeepsSixMonths)
{
    // Reads the file delivered in dist and not one written by a test, so a change of the retention
    // there has to be made here too. The starting 0 can't be mistaken for the expected 6.
    std::int32_t months = 0;
    ASSERT_TRUE(ReadLogRetention(Utf8ToWide(std::string(VELA_SOURCE_DIR) + "/dist/"), months));
    EXPECT_EQ(months, 6);
}

// The alarm-log search page headless, on the virtual clock, with a recording program around it: a
// department of hand-made organisation nodes in its tree, a day file written by the alarm
// centre's own line writer and an alarm centre that can hold the worker.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "FakeSearchAlarmHost.h"
#include "alarm/centre/SearchAlarmDlg.h"
#include "automation/Automation.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Sync.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace {

// Goes through std::tm, which counts years from 1900 and months from 0, so 2026 and 12 become 126
// and 11. The result depends on the time zone in force, so the zone has to be set before the first
// call.
std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return PlatformMkTime(&fields);
}

// Fills only the identity, the names and the appear time. Disappear time, confirm time and linked
// cameras keep the record's defaults until a test sets them. The ids are copied without a length
// check, so they must fit the record's fixed arrays.
tagAlarmLogRecord Alarm(const char* id, int channel, int kind, std::int64_t appear)
{
    tagAlarmLogRecord r;
    std::strcpy(r.sourceId, id);
    std::strcpy(r.sourceName, "Lobby DVR");
    std::strcpy(r.channelName, "Reception");
    r.channel = channel;
    r.type = kind;
    r.appearTime = appear;
    return r;
}

// The names are fixed; two cameras made here differ only in window number, device id and channel.
tagAlarmLogCamera GateCamera(int window, const char* id, int channel)
{
    tagAlarmLogCamera c;
    c.id = window;
    std::strcpy(c.devid, id);
    c.chlindex = channel;
    std::strcpy(c.deviceName, "Gate camera");
    std::strcpy(c.channelName, "Gate");
    return c;
}

// An alarm centre that answers one key.
class OneKeyCentre final : public IAlarmRecordQuery {
public:
    // Compares the whole key, so the same device with another channel or kind gets nothing.
    // Matches are appended, and what the caller already collected in out stays.
    void GetPendingLogRecords(const char* id, int channel, int kind, std::vector<tagAlarmLogRecord>& out) override
    {
        if (MakeAlarmLogKey(id, channel, kind) == key)
            out.insert(out.end(), records.begin(), records.end());
    }
    CString key;
    std::vector<tagAlarmLogRecord> records;
};

// The value box of a row's Link cell, as the list draws it.
struct CellPeek : CProcessListCtrl {
    // Naming controlCells through the derived class satisfies the access check, yet the pointer
    // has the base's type because the member is declared there. It can therefore be applied to any
    // CProcessListCtrl without a cast.
    static std::vector<tagCellControls> CProcessListCtrl::*Cells() { return &CellPeek::controlCells; }
};
// Takes the first cell entry of the row and reads its value for column 3. "none" means that the
// row has no such entry, which a test can tell from a drawn count of "0".
std::string LinkCount(CProcessListCtrl& list, int row)
{
    for (const tagCellControls& cell : list.*CellPeek::Cells())
        if (cell.row == row)
            return FieldText(cell.value[3]).data();
    return "none";
}

class SearchPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zone comes before the clock because LocalTime converts by it. The clock then starts
        // at 10:00 on 12 December 2026, so the alarms the tests place between 00:00 and 09:00 lie
        // earlier on the same day.
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(LocalTime(2026, 12, 12, 10, 0, 0) * 1000LL, 1000);
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, nullptr});
        // The folder carries the test's name, so tests of this fixture do not share files.
        // Leftovers of an earlier run are removed before it is made again.
        folder = std::filesystem::temp_directory_path() /
                 ("search-page-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // A link gives the page the program's real interface files without copying them. The
        // cleanup in TearDown removes the link itself and does not follow it to the target.
        std::filesystem::create_directory_symlink(std::string(VELA_PROGRAM_DIR) + "/Interface", folder / "Interface");
        host.programFolder = CString((folder.wstring() + L"/").c_str());

        device = new CFLDevice;
        std::strcpy(device->deviceId, "1001");
        std::strcpy(device->name, "Lobby DVR");
        channel = new CFLChannel;
        channel->number = 1;
        device->AddChannel(1, channel);
        std::strcpy(department.name, "Head office");
        department.AddDevice(1, device);

        page = std::make_unique<CSearchAlarmDlg>(host);
        // A failed creation is fatal here: the rest of SetUp and the test body are skipped, so no
        // test works on a page without a window.
        ASSERT_TRUE(page->Create(&owner.window));
        page->MoveWindow(0, 0, 1024, 734);
        page->ShowWindow(SW_SHOW);
        page->FillUserList();
        // The tree is built by hand, each item carrying a pointer to its organisation node.
        // Selecting departmentItem thus searches the whole department, selecting channelItem the
        // one channel.
        departmentItem = page->tree.TreeAppend(TVI_ROOT, L"Head office", 0, nullptr);
        page->tree.TreeSetNode(departmentItem, &department);
        channelItem = page->tree.TreeAppend(departmentItem, L"Reception", 0, nullptr);
        page->tree.TreeSetNode(channelItem, channel);
        ui.Pump();
    }

    void TearDown() override
    {
        // The page goes first, while the skin bitmaps, the virtual clock and the folder it was
        // made with are still there. Only then is the program-wide state put back for the next
        // test.
        page.reset();
        InstallSkinServices(SkinServices{});
        PlatformClock::SetReal();
        std::filesystem::remove_all(folder);
    }

    // Writes the records in the order given, so a test can hand them over unsorted. The translator
    // returns each key unchanged, and a second call replaces the file, since the stream truncates
    // it.
    void WriteDay(const std::vector<tagAlarmLogRecord>& records)
    {
        std::filesystem::create_directories(folder / "Alarm" / "admin");
        // The date in the name has to match the day of the virtual clock and of the records.
        // Binary mode keeps the line ends as the formatter made them.
        std::ofstream file(folder / "Alarm" / "admin" / "127.0.0.1_admin_2026-12-12.txt", std::ios::binary);
        for (const tagAlarmLogRecord& record : records)
            file << WideToUtf8(FormatAlarmLogLine(record, [](const wchar_t* key) { return CString(key); }));
    }

    // One button does both jobs: a click starts a search, and a click while one is running asks it
    // to stop.
    void ClickSearch()
    {
        ui.Click(ui.Control(page->GetSafeHwnd(), IDC_SEARCH_ALARM_SEARCH));
        ui.Pump();
    }

    // Waits without a time limit, so a worker held by the alarm centre must be released before
    // this is called, or the test hangs.
    bool SearchEnds()
    {
        // A thread's end ends the wait whatever the clock does; then its report is handled.
        if (HANDLE worker = page->Worker())
            ::WaitForSingleObject(worker, INFINITE);
        ui.Pump();
        return !page->IsSearching();
    }

    std::wstring Result() { return page->ResultText().GetString(); }

    std::wstring Cell(int row, int column) { return page->resultList.GetItemText(row, column).GetString(); }

    // Clicks the middle of the cell at its screen position, so the list's own hit test decides
    // which cell was meant. In a Win32 list view the bounds of column 0 are those of the whole
    // row, so this suits the columns from 1 on.
    void ClickCell(CListCtrl& list, int row, int column)
    {
        CRect cell;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        list.ClientToScreen(&cell);
        ui.Click(cell.CenterPoint());
        ui.Pump();
    }

    // Without the environment variable nothing is written and the test result does not depend on
    // it. A failed screenshot is reported but does not end the test.
    void Shot(HWND window, const char* name)
    {
        if (const char* shots = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(shots);
            EXPECT_TRUE(ui.Screenshot(window, std::string(shots) + "/" + name));
        }
    }

    std::filesystem::path folder;
    // host and owner are declared before page because the page is built on them; members are
    // destroyed in reverse order, so they outlast it.
    FakeSearchAlarmHost host;
    PageOwner owner{1024, 734};
    CFLDepartment department;
    CFLDevice* device = nullptr;
    CFLChannel* channel = nullptr;
    HTREEITEM departmentItem = nullptr;
    HTREEITEM channelItem = nullptr;
    std::unique_ptr<CSearchAlarmDlg> page;
    vela::automation::Session ui;
};

TEST(SearchAlarmTexts, KindEntriesDescriptionsStatesAndTimes)
{
    // This test runs without the fixture, so it sets the zone itself for the formatted time
    // further down.
    PlatformClock::SetTimeZone("UTC");
    // The combo entries follow the alarm kinds but skip 5 and 6, so entry 4 filters kind 4 while
    // entry 5 filters kind 7.
    const int filters[] = {0, 1, 2, 3, 4, 7, 8};
    for (int entry = 0; entry < 7; ++entry)
        EXPECT_EQ(AlarmKindFilterOfEntry(entry), filters[entry]);

    auto same = [](const wchar_t* key) { return CString(key); };
    struct Case {
        int kind;
        const wchar_t* description;
    };
    // Kind 7 names the device alone, although the record has a channel too. Kinds 5 and 6 have no
    // text of their own and fall back to the bare "Alarm".
    const Case cases[] = {
        {1, L"Alarm(VideoLose)! Device: Lobby DVR, Channel: Reception"},
        {2, L"Alarm(OuterAlarm)! Device: Lobby DVR, Channel: Reception"},
        {3, L"Alarm(Motion Detect)! Device: Lobby DVR, Channel: Reception"},
        {4, L"Alarm(Video Cover)! Device: Lobby DVR, Channel: Reception"},
        {7, L"Alarm(Discon)! Device: Lobby DVR"},
        {8, L"Alarm(HostAlarm)! Device: Lobby DVR, Channel: Reception"},
        {5, L"Alarm"},
        {6, L"Alarm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlarmResultDescription(Alarm("1001", 1, c.kind, 0), same), CString(c.description)) << c.kind;

    // The confirm time alone tells the three states apart here: 1 is the mark for an alarm that
    // ended unconfirmed, 0 an open one, and a real time a confirmed one.
    tagAlarmLogRecord r = Alarm("1001", 1, 1, 0);
    r.confirmTime = 1;
    EXPECT_EQ(AlarmResultState(r, same), CString(L"Exit(NoConfirm)"));
    r.confirmTime = 0;
    EXPECT_EQ(AlarmResultState(r, same), CString(L"NoConfirm"));
    r.confirmTime = 1800000000;
    EXPECT_EQ(AlarmResultState(r, same), CString(L"AlarmConfirm"));

    EXPECT_EQ(AlarmResultTime(1800000000, 2), CString(L"2027-01-15 08:00:00"));
    EXPECT_EQ(AlarmResultTime(1, 2), CString());  // the mark of a log line without confirm time
    EXPECT_EQ(AlarmResultTime(0, 1), CString());
    EXPECT_EQ(AlarmResultTime(-5, 0), CString());
}

TEST_F(SearchPage, UserListOffersOtherUsersLogFoldersOnlyWithAllRights)
{
    // Only real, visible folders count as users: ".hidden" and the plain file notes.txt must both
    // stay out of the list.
    for (const char* name : {"operator", "admin", "night shift", ".hidden"})
        std::filesystem::create_directories(folder / "log" / name);
    std::ofstream(folder / "log" / "notes.txt") << "x";
    page->FillUserList();
    // Without all rights the folders just made change nothing and the single entry stays selected.
    ASSERT_EQ(page->skin.userCombo.GetCount(), 1);
    EXPECT_EQ(page->skin.userCombo.GetCurSel(), 0);

    host.settings.allRights = true;
    page->FillUserList();
    std::vector<std::wstring> users;
    for (int i = 0; i < page->skin.userCombo.GetCount(); ++i) {
        CString text;
        page->skin.userCombo.GetLBText(i, text);
        users.push_back(text.GetString());
    }
    ASSERT_FALSE(users.empty());
    EXPECT_EQ(users[0], L"admin");
    // A directory is read in no fixed order, so the names after the first are sorted before
    // comparing. The first is left in place because "admin" has to lead the list.
    std::sort(users.begin() + 1, users.end());
    EXPECT_EQ(users, (std::vector<std::wstring>{L"admin", L"night shift", L"operator"}));
}

TEST_F(SearchPage, CriteriaErrorsShowInTheResultText)
{
    // Nothing is selected in the tree yet, so the search is refused before a worker starts.
    ClickSearch();
    EXPECT_EQ(Result(), std::wstring(L"Please select tree item first!"));
    EXPECT_FALSE(page->IsSearching());

    page->tree.SelectItem(departmentItem);
    SYSTEMTIME at{};
    page->startPicker.GetTime(&at);
    // Copying the start into the end gives an empty range. Equal times are refused just like
    // reversed ones, and the focus goes to the start picker for correction.
    page->endPicker.SetTime(&at);  // start equal to end
    ClickSearch();
    EXPECT_EQ(Result(), std::wstring(L"Begin Date greater than End Date!"));
    EXPECT_FALSE(page->IsSearching());
    EXPECT_EQ(::GetFocus(), page->startPicker.GetSafeHwnd());
}

TEST_F(SearchPage, SearchOfAChannelListsLogAndCentreAlarmsInTimeOrder)
{
    tagAlarmLogRecord closed = Alarm("1001", 1, 3, LocalTime(2026, 12, 12, 8, 0, 0));
    closed.disappearTime = closed.appearTime + 8;
    closed.confirmTime = 1;  // written out unconfirmed: no confirm time in the line
    closed.confirmTime = 0;
    closed.cameras = {GateCamera(1, "1003", 0), GateCamera(3, "1001", 1)};
    tagAlarmLogRecord other = Alarm("2002", 1, 1, LocalTime(2026, 12, 12, 7, 0, 0));  // another device
    // Midnight checks that the very start of the day is found. The record is the earliest match
    // but is written last, so its place in row 0 comes from sorting and not from the file.
    tagAlarmLogRecord early = Alarm("1001", 1, 2, LocalTime(2026, 12, 12, 0, 0, 0));
    WriteDay({closed, other, early});
    auto centre = std::make_shared<OneKeyCentre>();
    centre->key = MakeAlarmLogKey("1001", 1, 3);
    // Equal to closed in device, channel, kind and appear time, but without an end. It must be
    // listed beside the logged record and not replace it.
    centre->records = {Alarm("1001", 1, 3, LocalTime(2026, 12, 12, 8, 0, 0))};  // the same alarm, still open
    host.centre = [centre] { return centre; };
    page->tree.SelectItem(channelItem);
    ClickSearch();
    ASSERT_TRUE(SearchEnds());
    // Of the three logged records the one of device 2002 drops out; the two left and the centre's
    // open one make 3.
    EXPECT_EQ(Result(), std::wstring(L"Search is finished!Total num 3 result"));
    ASSERT_EQ(page->resultList.GetItemCount(), 3);
    EXPECT_EQ(Cell(0, 0), L"1");
    EXPECT_EQ(Cell(0, 1), L"Alarm(OuterAlarm)! Device: Lobby DVR, Channel: Reception");
    EXPECT_EQ(Cell(0, 4), L"2026-12-12 00:00:00");
    EXPECT_EQ(Cell(1, 1), L"Alarm(Motion Detect)! Device: Lobby DVR, Channel: Reception");
    // The line was written with confirm time 0 and is read back with the mark 1. Hence the state
    // is "Exit(NoConfirm)" while the confirm cell stays empty.
    EXPECT_EQ(Cell(1, 2), L"Exit(NoConfirm)");
    EXPECT_EQ(Cell(1, 5), L"2026-12-12 08:00:08");
    EXPECT_EQ(Cell(1, 6), L"");
    EXPECT_EQ(Cell(2, 2), L"NoConfirm");
    // The row key is made of time, device, channel and kind with a running number at the end. The
    // two alarms of 08:00:00 differ only there, in 0 and 1, and without it one would overwrite the
    // other.
    EXPECT_EQ(page->rowMap[1], L"2026-12-12 08:00:00_1001_1_3_0");
    EXPECT_EQ(page->rowMap[2], L"2026-12-12 08:00:00_1001_1_3_1");
    tagRowCellValues values{};
    ASSERT_TRUE(page->resultList.GetRowCellValues(1, &values));
    EXPECT_EQ(values.kind[3], kCellButton);
    EXPECT_STREQ(values.text[3], "Link");
    EXPECT_EQ(LinkCount(page->resultList, 1), "2");  // the green box: two linked windows
    EXPECT_EQ(LinkCount(page->resultList, 2), "0");
    EXPECT_EQ(ui.Text(page->skin.searchButton.GetSafeHwnd()), std::wstring(L"Search"));
}

TEST_F(SearchPage, SearchDuringASearchStopsItAndStillListsWhatWasCollected)
{
    WriteDay({Alarm("1001", 1, 3, LocalTime(2026, 12, 12, 8, 0, 0))});
    auto centre = std::make_shared<HoldingCentre>();
    host.centre = [centre] { return centre; };
    // The centre gets the job's address as soon as the page creates it. The captured shared
    // pointer keeps the centre itself alive as long as the callback.
    page->onJobCreated = [centre](CAlarmSearchJob& job) { centre->job = &job; };
    page->tree.SelectItem(channelItem);
    ClickSearch();
    // From here the worker is known to be inside the centre, so the checks below see a running
    // search and cannot race with its end.
    ASSERT_TRUE(centre->WaitUntilHeld());
    EXPECT_TRUE(page->IsSearching());
    EXPECT_EQ(ui.Text(page->skin.searchButton.GetSafeHwnd()), std::wstring(L"Stop"));
    EXPECT_EQ(Result(), std::wstring(L"Search is doing..."));

    // The stop is complete when the click has been handled: text, button and the one record
    // already read from the log are checked without waiting for the worker.
    ClickSearch();
    EXPECT_EQ(Result(), std::wstring(L"Searching had been stopped!"));
    EXPECT_FALSE(page->IsSearching());
    EXPECT_EQ(ui.Text(page->skin.searchButton.GetSafeHwnd()), std::wstring(L"Search"));
    EXPECT_EQ(page->resultList.GetItemCount(), 1);
    // Another round of messages must not let a late report of the worker replace the text of the
    // stop.
    ui.Pump();
    EXPECT_EQ(Result(), std::wstring(L"Searching had been stopped!"));
}

TEST_F(SearchPage, AWorkerThatDoesNotStopInTimeIsReportedAndListsWhenItEnds)
{
    WriteDay({Alarm("1001", 1, 3, LocalTime(2026, 12, 12, 8, 0, 0))});
    auto centre = std::make_shared<HoldingCentre>();
    // Makes the centre keep holding the worker beyond the stop request, so that the page's wait
    // for it runs out.
    centre->outlast = true;
    host.centre = [centre] { return centre; };
    page->onJobCreated = [centre](CAlarmSearchJob& job) { centre->job = &job; };
    page->tree.SelectItem(channelItem);
    ClickSearch();
    ASSERT_TRUE(centre->WaitUntilHeld());

    ClickSearch();
    EXPECT_EQ(Result(), std::wstring(L"Searching is doing!"));
    EXPECT_TRUE(page->IsSearching());
    // Has to come before SearchEnds, which waits for the worker without limit. The search then
    // ends with the finished text, not the stopped one.
    centre->released = 1;
    ASSERT_TRUE(SearchEnds());
    EXPECT_EQ(page->resultList.GetItemCount(), 1);
    EXPECT_EQ(Result(), std::wstring(L"Search is finished!Total num 1 result"));
}

TEST_F(SearchPage, LeavingDuringASearchAsksAndNoKeepsTheSearchRunning)
{
    EXPECT_EQ(page->ConfirmStopSearch(), 0) << "no search: nothing to ask";
    WriteDay({Alarm("1001", 1, 3, LocalTime(2026, 12, 12, 8, 0, 0))});
    auto centre = std::make_shared<HoldingCentre>();
    host.centre = [centre] { return centre; };
    page->onJobCreated = [centre](CAlarmSearchJob& job) { centre->job = &job; };
    page->tree.SelectItem(channelItem);
    ClickSearch();
    ASSERT_TRUE(centre->WaitUntilHeld());

    // The answer 1 means stay and 0 means the page may be left. This watcher is removed before the
    // one for Yes is set, so that the second question is not answered with No again.
    const int no = ui.AnswerMessageBoxes(IDNO);
    EXPECT_EQ(page->ConfirmStopSearch(), 1);
    ui.RemoveWatcher(no);
    // One box in all also proves that the call without a search, at the top of the test, opened
    // none.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"Are you sure to exit while Recode is searching?");
    EXPECT_EQ(ui.MessageBoxes()[0].caption, L"System Prompt");
    EXPECT_TRUE(page->IsSearching());

    ui.AnswerMessageBoxes(IDYES);
    EXPECT_EQ(page->ConfirmStopSearch(), 0);
    EXPECT_FALSE(page->IsSearching());
    ui.Pump();
    EXPECT_EQ(page->resultList.GetItemCount(), 0) << "a search left with the module lists nothing";
}

TEST_F(SearchPage, LinkCellOpensTheLinkedWindowsCentredOverThePage)
{
    tagAlarmLogRecord linked = Alarm("1001", 1, 3, LocalTime(2026, 12, 12, 8, 0, 0));
    linked.cameras = {GateCamera(1, "1003", 0), GateCamera(3, "1001", 1)};
    // An hour later than linked, so it takes row 1, and it has no cameras for the dialog to show.
    tagAlarmLogRecord bare = Alarm("1001", 1, 3, LocalTime(2026, 12, 12, 9, 0, 0));
    WriteDay({linked, bare});
    page->tree.SelectItem(departmentItem);
    ClickSearch();
    ASSERT_TRUE(SearchEnds());
    ASSERT_EQ(page->resultList.GetItemCount(), 2);

    // The clicks that must open nothing come first, while the dialog is still hidden; afterwards
    // its visibility would prove nothing.
    ClickCell(page->resultList, 1, 3);
    EXPECT_FALSE(page->linkDialog.IsWindowVisible()) << "no linked windows: nothing opens";
    ClickCell(page->resultList, 0, 2);
    EXPECT_FALSE(page->linkDialog.IsWindowVisible()) << "only the Link cell opens it";
    ClickCell(page->resultList, 0, 3);
    ASSERT_TRUE(page->linkDialog.IsWindowVisible());
    CRect pageRect, dialogRect;
    page->GetWindowRect(&pageRect);
    page->linkDialog.GetWindowRect(&dialogRect);
    EXPECT_EQ(dialogRect.left, pageRect.left + (pageRect.Width() - dialogRect.Width()) / 2);
    EXPECT_EQ(dialogRect.top, pageRect.top + (pageRect.Height() - dialogRect.Height()) / 2);

    CProcessListCtrl& rows = page->linkDialog.list;
    // Each linked camera takes two rows, so two cameras give four. The device name and the button
    // in column 3 stand only in the first row of each pair, rows 0 and 2.
    ASSERT_EQ(rows.GetItemCount(), 4);
    const wchar_t* devices[4] = {L"Gate camera", L"", L"Gate camera", L""};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(rows.GetItemText(row, 0), CString(std::to_wstring(row + 1).c_str()));
        EXPECT_EQ(rows.GetItemText(row, 1), CString(devices[row]));
        tagRowCellValues values{};
        rows.GetRowCellValues(row, &values);
        EXPECT_EQ(values.kind[3] == kCellButton, row % 2 == 0) << row;
    }
    EXPECT_EQ(page->linkDialog.alarmTime, linked.appearTime);
    Shot(page->GetSafeHwnd(), "search-alarm-page.png");
    Shot(page->linkDialog.GetSafeHwnd(), "search-alarm-linkage.png");

    ui.Click(ui.Control(page->linkDialog.GetSafeHwnd(), IDC_SEARCH_ALARM_LINK_ALL));
    ui.Pump();
    // One call carries both cameras together with the alarm's appear time as the starting point.
    ASSERT_EQ(host.playedAll.size(), 1u);
    EXPECT_EQ(host.playedAll[0].first, linked.appearTime);
    EXPECT_EQ(host.playedAll[0].second.size(), 2u);
    ui.Click(ui.Control(page->linkDialog.GetSafeHwnd(), IDCANCEL));
    ui.Pump();
    EXPECT_FALSE(page->linkDialog.IsWindowVisible());
}

TEST_F(SearchPage, DestroyingThePageDuringASearchEndsItWithoutListing)
{
    auto centre = std::make_shared<HoldingCentre>();
    host.centre = [centre] { return centre; };
    page->onJobCreated = [centre](CAlarmSearchJob& job) { centre->job = &job; };
    page->tree.SelectItem(channelItem);
    ClickSearch();
    ASSERT_TRUE(centre->WaitUntilHeld());
    // The worker is still held at this point, so destroying the window has to end the search by
    // itself; a page that merely waited would never return.
    page->DestroyWindow();
    EXPECT_EQ(page->GetSafeHwnd(), nullptr);
    // Handles whatever is still queued while the page object lives on without its window.
    ui.Pump();
}

}  // namespace

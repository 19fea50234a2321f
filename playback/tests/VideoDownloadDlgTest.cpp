// The download page on the simulated site, inside the playback module: searching a channel's
// records, the download window's times, queuing, device downloads followed through their events,
// platform copies, activation and closing.
#include "PlaybackModuleSite.h"
#include "PlaybackTestTime.h"
#include "model/LocalDays.h"
#include "recording/RecordingFile.h"
#include "res/DownloadResources.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the download page inside the playback module, with a simulated site answering and files
// written below the site's own folder. A test searches a camera through the tree, selects rows,
// sets the time window from the rows or the bar, and starts downloads. Replies come back through
// Deliver, or a test builds one with DownloadEvent and hands it to the page directly to fix its
// order and values. Rows are tied to queue items by key, so a test can follow a file's state in
// the queue and its text in the list side by side.
class DownloadSite : public PlaybackModuleSite {
protected:
    void SetUp() override
    {
        PlaybackModuleSite::SetUp();
        // The base SetUp comes first because the path is built from site.folder. The download
        // folder is handed to the host before the module opens, so the page finds it in place from
        // the start.
        downloads = site.folder / "Download";
        host.downloadFolder = CString(downloads.wstring().c_str());
        ASSERT_NO_FATAL_FAILURE(OpenModule());
        Download().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module->PlaybackPage().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module->ShowAllowedPage();
        module->ShowDownloadPage();
        ui.Pump();
    }
    void TearDown() override
    {
        if (module) {
            // A test may leave a file queued or running, and the exit then asks a question that
            // would hold OnExit until answered. The events run for a moment afterwards so that the
            // reply to a stop still finds its page.
            ui.AnswerMessageBoxes(IDYES);
            module->OnExit();
            RunEvents(100);
            module->DestroyWindow();
        }
        module.reset();
        PlaybackModuleSite::TearDown();
    }

    CVideoDownloadDlg& Download() { return module->DownloadPage(); }

    // The program's dispatcher for the module's pages.
    void RunEvents(int ms)
    {
        StepFor([this] { DeliverStep(); }, ms);
    }
    void DeliverStep()
    {
        site.Settle();
        for (LogicCommand& event : site.TakeEvents())
            Deliver(event);
        ui.Pump();
    }
    void Deliver(LogicCommand& event)
    {
        switch (event.code) {
        // Both pages receive each records reply, and the requester in its tag decides which of
        // them it concerns. The download events go to the download page alone.
        case LOGIC_CMD_QUERY_RECORDS:
            module->PlaybackPage().OnSearchRecordsReply(event);
            Download().OnSearchRecordsReply(event);
            break;
        case LOGIC_CMD_START_DOWNLOAD:
            Download().OnStartDownloadReply(event);
            break;
        case LOGIC_CMD_DOWNLOAD_PROGRESS:
            Download().OnDownloadProgressReply(event);
            break;
        case LOGIC_CMD_STOP_DOWNLOAD:
            Download().OnStopDownloadReply(event);
            break;
        default:
            break;
        }
    }
    bool RunEventsUntil(const std::function<bool()>& condition, int budgetMs = 10000)
    {
        return StepUntil([this] { DeliverStep(); }, condition, budgetMs);
    }

    // Double-clicks a channel (or a camera) in the page's tree, as a user would, and waits for
    // the search's end.
    bool SearchDevice(const char* deviceId, int number, int source = 0)
    {
        // Source 0 searches the device's records and 1 the platform's. The combo is set before the
        // double-click because the search sends the source with its request.
        Download().SourceCombo().SetCurSel(source);
        HTREEITEM item =
            number < 0
                ? Download().Tree().FindDeviceItemByKey(CString(deviceId))
                : Download().Tree().FindChannelItemByKey(CString(std::to_wstring(ChannelId(deviceId, number)).c_str()));
        if (item == nullptr)
            return false;
        // The item is selected first because the search takes the tree's selection and sends
        // nothing without one. The notification goes to the page, as a tree control reports a
        // double-click to its parent. Starting a search clears IsSearchDone, so the wait cannot
        // end on the result of an earlier search.
        Download().Tree().SelectItem(item);
        NMHDR notify{Download().Tree().GetSafeHwnd(), IDC_DOWNLOAD_TREE, NM_DBLCLK};
        Download().SendMessage(WM_NOTIFY, IDC_DOWNLOAD_TREE, reinterpret_cast<LPARAM>(&notify));
        return RunEventsUntil([&] { return Download().IsSearchDone(); });
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        CProcessListCtrl& list = Download().FileList();
        // Old selections are cleared first, so that afterwards exactly the given rows are
        // selected. This does not set the download window's times: a test that wants them from the
        // rows sends WM_PLIST_CLICK_DONE afterwards.
        for (int row = 0; row < list.GetItemCount(); ++row)
            list.SetItemState(row, 0, LVIS_SELECTED);
        for (int row : rows)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // The row's item data holds the key of its queue item. Tests keep the key and not the row,
    // since the key still names the file after its state or its times change.
    std::uint32_t KeyOfRow(int row) { return static_cast<std::uint32_t>(Download().FileList().GetItemData(row)); }
    std::wstring Cell(int row, int column) { return Download().FileList().GetItemText(row, column).GetString(); }
    const tagDownloadItem& Item(std::uint32_t key)
    {
        // The result refers to the item in the page's queue, so later reads through it see the
        // current state. A test that needs the record as it was before a download narrowed it has
        // to copy it. An unknown key gives a default item, which lives as long as the program and
        // so can be returned by reference.
        for (const tagDownloadItem& item : Download().Queue().items)
            if (item.key == key)
                return item;
        static const tagDownloadItem none;
        return none;
    }
    // An event of the device-logic library about a download.
    static LogicCommand DownloadEvent(int code, std::uint32_t key, int value, int amount = 0, int queueIndex = 0)
    {
        LogicCommand event = MakeLogicCommand(code);
        // The queue index takes the upper 16 bits and the key the lower 16: index 1 with key 5
        // gives 0x10005. Shifting as unsigned keeps a large index from overflowing a signed value.
        // The page's own queue has index 0, so its kind equals the key's low 16 bits.
        event.kind = static_cast<std::int32_t>((static_cast<std::uint32_t>(queueIndex) << 16) | (key & 0xFFFF));
        event.value = value;
        event.channel = amount;
        return event;
    }
    std::vector<fs::path> DownloadedFiles()
    {
        std::vector<fs::path> found;
        // The folder may not exist before the first download, and the directory iterator throws
        // when its start folder is missing. Such a test gets an empty list instead.
        if (fs::exists(downloads))
            for (const auto& entry : fs::recursive_directory_iterator(downloads))
                if (entry.is_regular_file())
                    found.push_back(entry.path());
        return found;
    }

    fs::path downloads;
};

TEST_F(DownloadSite, ASearchSendsRequesterTwoAndListsTheDaysFiles)
{
    ASSERT_TRUE(Download().IsActivated());
    ASSERT_TRUE(SearchDevice("1003", -1));  // a camera: its one channel 0
    const LogicCommand* request = host.LastPosted(LOGIC_CMD_QUERY_RECORDS);
    ASSERT_NE(request, nullptr);
    // The requester is read from the two lowest bits, so other bits that share this part of the
    // tag do not disturb the comparison.
    EXPECT_EQ(RequestTagRequester(request->kind) & 3, kRequesterDownload);
    // The day stands in the bits from 18 up. The cast to unsigned matters: from day 8192 on, the
    // tag's top bit is set and the signed field is negative, so a signed shift would bring in ones
    // from the left and the day would not match.
    EXPECT_EQ(static_cast<std::uint32_t>(request->kind) >> 18,
              static_cast<std::uint32_t>(DaysSince2000(PlatformTime())));
    // The value packs the record type into the upper 16 bits and the source into the lower ones.
    EXPECT_EQ(request->value, (1 << 16) | kSourceDevice) << "type All, source device";
    EXPECT_EQ(request->channel, 0);
    EXPECT_STREQ(request->deviceId, "1003");

    std::vector<CorvexPlannedRecord> planned = Planned("1003", 0);
    // Records of type 5 are planned on the site but do not appear in the page's list, so they are
    // taken out before the counts are compared. The check after it makes sure that something is
    // left to compare.
    std::erase_if(planned, [](const CorvexPlannedRecord& r) { return r.type == 5; });
    ASSERT_FALSE(planned.empty());
    ASSERT_EQ(Download().FileList().GetItemCount(), static_cast<int>(planned.size()));
    EXPECT_EQ(Cell(0, 0), L"1");
    EXPECT_EQ(Cell(0, 2), L"1");
    EXPECT_EQ(Cell(0, 5), L"Device");
    EXPECT_EQ(Cell(0, 8), L"");
    int tips26 = 0;
    for (const auto& tip : host.tips)
        tips26 += tip.text == L"tip 26";
    EXPECT_EQ(tips26, 1) << "the list is rebuilt once, at the answer's end";
    // The expected timeline is built from the page's own queue, so the comparison shows that the
    // bar was brought up to date with the files just listed.
    DayTimeline timeline{};
    BuildDownloadDayTimeline(Download().Queue(), timeline);
    EXPECT_EQ(Download().TimeBar().RecordTypes(), timeline);

    // A second search of the same day keeps no idle file twice.
    ASSERT_TRUE(SearchDevice("1003", -1));
    EXPECT_EQ(Download().FileList().GetItemCount(), static_cast<int>(planned.size()));
}

TEST_F(DownloadSite, RepliesOfOtherRequestersAndOldSearchesLeaveThePageAlone)
{
    Download().Tree().SelectItem(Download().Tree().FindDeviceItemByKey(CString(L"1003")));
    // SearchRecords returns 1 once the request is sent and -1 when nothing is selected. The answer
    // stays with the site until events are delivered, which leaves the search open for the checks
    // that follow.
    ASSERT_EQ(Download().SearchRecords(0), 1);
    EXPECT_FALSE(Download().IsSearchDone());
    LogicCommand other = MakeLogicCommand(LOGIC_CMD_QUERY_RECORDS);
    other.kind = MakeRequestTag(5, 1);  // the playback page's
    Download().OnSearchRecordsReply(other);
    EXPECT_FALSE(Download().IsSearchDone()) << "only this page's replies end its search";
    // A change on the time bar while the search is still open is answered with a tip. The real
    // reply is delivered just after this, so the next part starts with a finished search.
    Download().SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    EXPECT_TRUE(host.HasTip(L"tip 25"));
    ASSERT_TRUE(RunEventsUntil([&] { return Download().IsSearchDone(); }));

    // Nothing selected in the tree: tip 20 and no request.
    Download().Tree().SelectItem(nullptr);
    const int sent = host.CountPosted(LOGIC_CMD_QUERY_RECORDS);
    EXPECT_EQ(Download().SearchRecords(0), -1);
    EXPECT_TRUE(host.HasTip(L"tip 20"));
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_QUERY_RECORDS), sent);
}

TEST_F(DownloadSite, TimesComeFromTheSelectedRowsAndFromTheBar)
{
    ASSERT_TRUE(SearchDevice("1003", -1));
    ASSERT_GE(Download().FileList().GetItemCount(), 3);
    // Row 1 is left out on purpose: the window runs from the begin of the first selected row to
    // the end of the last, whatever lies between them.
    SelectRows({0, 2});
    Download().SendMessage(WM_PLIST_CLICK_DONE, 0, 0);
    const tagDownloadItem& first = Item(KeyOfRow(0));
    const tagDownloadItem& third = Item(KeyOfRow(2));
    int year = 0, month = 0, day = 0;
    // The expected times join the calendar's day with the clock time of the records, which is how
    // the page fills its two time fields.
    Download().Calendar().GetDate(year, month, day);
    std::tm b{}, e{};
    PlatformLocalTime(RecordBegin(first.recordFile), &b);
    PlatformLocalTime(RecordEnd(third.recordFile), &e);
    EXPECT_EQ(Download().StartTime(), LocalTime(year, month, day, b.tm_hour, b.tm_min, b.tm_sec));
    EXPECT_EQ(Download().EndTime(), LocalTime(year, month, day, e.tm_hour, e.tm_min, e.tm_sec));

    // With "DownEndTime" checked the bar sets only the end.
    const std::int64_t start = Download().StartTime();
    CheckRadioButton(Download().GetSafeHwnd(), IDC_DOWNLOAD_START_RADIO, IDC_DOWNLOAD_END_RADIO,
                     IDC_DOWNLOAD_END_RADIO);
    // ShowTime moves the bar, and the message after it tells the page to take the bar's time over.
    // The radio button checked at that moment decides whether it becomes the start or the end.
    Download().TimeBar().ShowTime(14, 20, 0);
    Download().SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    EXPECT_EQ(Download().StartTime(), start);
    EXPECT_EQ(Download().EndTime(), LocalTime(year, month, day, 14, 20, 0));
    SYSTEMTIME shown{};
    // The control is asked directly because the page could hold the new end and still show the old
    // one. GDT_VALID says that the picker contains a time.
    ASSERT_EQ(Download()
                  .GetDlgItem(IDC_DOWNLOAD_END_TIME)
                  ->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)),
              GDT_VALID);
    EXPECT_EQ(shown.wHour, 14);
    EXPECT_EQ(shown.wMinute, 20);
}

TEST_F(DownloadSite, ADeviceDownloadIsNarrowedSentAndFollowedToFinish)
{
    ASSERT_TRUE(SearchDevice("1003", -1));
    ASSERT_GE(Download().FileList().GetItemCount(), 2);
    const std::uint32_t key0 = KeyOfRow(0);
    const std::uint32_t key1 = KeyOfRow(1);
    // A copy, because starting the download moves the begin time of the queued item, and the
    // file's own begin and length are still needed below.
    const tagRecordFile original = Item(key0).recordFile;
    SelectRows({0, 1});
    Download().SendMessage(WM_PLIST_CLICK_DONE, 0, 0);
    // The window starts a minute into the first file.
    const std::int64_t start = RecordBegin(original) + 60;
    std::tm local{};
    PlatformLocalTime(start, &local);
    Download().TimeBar().ShowTime(local.tm_hour, local.tm_min, local.tm_sec);
    CheckRadioButton(Download().GetSafeHwnd(), IDC_DOWNLOAD_START_RADIO, IDC_DOWNLOAD_END_RADIO,
                     IDC_DOWNLOAD_START_RADIO);
    Download().SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    // The rows are selected again because the page picks the rows itself when the window changes.
    // The start command then works on exactly these two.
    SelectRows({0, 1});
    Download().SendMessage(WM_COMMAND, IDC_DL_START, 0);

    // Both are queued; only the earlier one is started.
    ASSERT_EQ(host.CountPosted(LOGIC_CMD_START_DOWNLOAD), 1);
    const LogicCommand* request = host.LastPosted(LOGIC_CMD_START_DOWNLOAD);
    EXPECT_EQ(request->kind, static_cast<std::int32_t>(key0 & 0xFFFF));
    EXPECT_EQ(request->channel, 0);
    EXPECT_STREQ(request->deviceId, "1003");
    // The local path lies as zero-terminated text 304 bytes into the command. It runs through the
    // download folder and the user's folder and ends in the extension for a file fetched from the
    // device.
    const std::string local8(reinterpret_cast<const char*>(request) + 304);
    EXPECT_NE(local8.find("Download"), std::string::npos);
    EXPECT_NE(local8.find("admin"), std::string::npos);
    EXPECT_EQ(local8.substr(local8.size() - 4), ".dad");
    EXPECT_EQ(Item(key0).recordFile.beginTime, start);
    EXPECT_EQ(Cell(0, 3), LocalClockText(start));
    // The item counts as running as soon as the request is sent, while its cell reads "In
    // download" only after the library's answer. The wait below therefore looks at the cell and
    // not at the state.
    EXPECT_EQ(Item(key0).state, kDownloadRunning);
    EXPECT_EQ(Item(key1).state, kDownloadQueued);
    EXPECT_EQ(Cell(1, 8), L"In list");
    EXPECT_FALSE(Download().PendingText().empty());

    // The library answers that it started; its record block comes back and is freed.
    const std::int32_t handle = request->part1;
    const auto* block = static_cast<const tagRecordFile*>(PeekHeapPart(handle));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->beginTime, start) << "the record goes out narrowed";
    ASSERT_TRUE(RunEventsUntil([&] { return Cell(0, 8) == L"In download"; }));
    EXPECT_EQ(PeekHeapPart(handle), nullptr);
    // Progress, a report of another queue, and the end.
    Download().OnDownloadProgressReply(
        DownloadEvent(LOGIC_CMD_DOWNLOAD_PROGRESS, key0, 0, std::max(original.fileLength / 3, 1)));
    // The picture is taken only when the environment names a folder for it; the full redraw before
    // it brings the reported progress onto the screen.
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        ::RedrawWindow(module->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(module->GetSafeHwnd(), std::string(folder) + "/download-page.png"));
    }
    Download().OnDownloadProgressReply(DownloadEvent(LOGIC_CMD_DOWNLOAD_PROGRESS, key0, 0, 9, 1));  // not ours
    // Value 0 is a report on the way and 1 is the end of the file. The page answers the end with a
    // stop request of its own and then goes on to the next queued file.
    Download().OnDownloadProgressReply(DownloadEvent(LOGIC_CMD_DOWNLOAD_PROGRESS, key0, 1));
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_STOP_DOWNLOAD), 1) << "finishing closes the transfer";
    EXPECT_EQ(Item(key0).state, kDownloadFinished);
    EXPECT_EQ(Cell(0, 8), L"Finish");
    // The stop's answer leaves the finished file finished.
    Download().OnStopDownloadReply(DownloadEvent(LOGIC_CMD_STOP_DOWNLOAD, key0, 0));
    EXPECT_EQ(Item(key0).state, kDownloadFinished);
    EXPECT_EQ(Cell(0, 8), L"Finish");

    // The next queued file has started; its refusal makes it idle and shows the reply's text.
    ASSERT_EQ(host.CountPosted(LOGIC_CMD_START_DOWNLOAD), 2);
    // A start reply with a value other than 0 is a refusal. The value comes back in the tip's
    // text, and with this last file idle again there is nothing pending to show.
    LogicCommand refused = DownloadEvent(LOGIC_CMD_START_DOWNLOAD, key1, 5);
    Download().OnStartDownloadReply(refused);
    EXPECT_EQ(Item(key1).state, kDownloadIdle);
    EXPECT_EQ(Cell(1, 8), L"");
    EXPECT_TRUE(host.HasTip(L"download result 509 5"));
    EXPECT_TRUE(Download().PendingText().empty());
}

// The simulated device answers: two minutes of the first record arrive and the file in the
// user's date folder is a whole recording of them.
TEST_F(DownloadSite, ADeviceDownloadOnTheSiteReachesFinishAndWritesTheRecording)
{
    ASSERT_TRUE(SearchDevice("1003", -1));
    const std::uint32_t key = KeyOfRow(0);
    // The begin is kept as a number before the download starts, to compare it with the finished
    // recording later.
    const std::int64_t begin = RecordBegin(Item(key).recordFile);
    SelectRows({0});
    Download().SendMessage(WM_PLIST_CLICK_DONE, 0, 0);
    std::tm local{};
    // The window ends 120 seconds after the record begins, so the site sends a short piece and the
    // recording must be 120 x 1000 = 120000 ms long.
    PlatformLocalTime(begin + 120, &local);
    CheckRadioButton(Download().GetSafeHwnd(), IDC_DOWNLOAD_START_RADIO, IDC_DOWNLOAD_END_RADIO,
                     IDC_DOWNLOAD_END_RADIO);
    Download().TimeBar().ShowTime(local.tm_hour, local.tm_min, local.tm_sec);
    Download().SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    // Moving the end has let the page choose the rows again, so the first row is set by hand once
    // more before the start.
    SelectRows({0});
    Download().OnStartDownload();
    ASSERT_TRUE(RunEventsUntil([&] { return Cell(0, 8) == L"In download"; }));
    // The site really sends the footage here, which takes far longer than a single reply, hence
    // the larger budget.
    ASSERT_TRUE(RunEventsUntil([&] { return Item(key).state == kDownloadFinished; }, 60000));
    RunEvents(200);  // the stop that finishing sends is answered
    EXPECT_EQ(Cell(0, 8), L"Finish");
    EXPECT_EQ(Item(key).state, kDownloadFinished);
    const std::vector<fs::path> files = DownloadedFiles();
    ASSERT_EQ(files.size(), 1u);
    recording::RecordingReader reader;
    ASSERT_TRUE(reader.Open(files[0].string()));
    EXPECT_TRUE(reader.Complete());
    EXPECT_EQ(reader.Info().beginUnixMs, begin * 1000);
    EXPECT_EQ(reader.LengthMs(), 120000);
}

// The site's records end on the second the next one begins. A window that starts there holds
// footage of the later file only: the earlier one is neither selected nor queued.
TEST_F(DownloadSite, TheMessageBarCoversNoControlOfThePage)
{
    // The entry is asserted before it is read, because the subscript of a standard map adds an
    // empty entry for a key it lacks.
    ASSERT_EQ(host.tipPlaces.count(&Download()), 1u);
    const RECT place = host.tipPlaces[&Download()];
    EXPECT_GE(place.right - place.left, 200);
    EXPECT_GE(place.bottom - place.top, 30) << "two lines of text";
    // The expected list of control ids is empty, and a failure prints the ids of the controls that
    // the bar would cover.
    EXPECT_EQ(ShownControlsOver(Download().GetSafeHwnd(), place), std::vector<int>{});
}

TEST_F(DownloadSite, AFileThatOnlyTouchesTheWindowIsNotQueued)
{
    ASSERT_TRUE(SearchDevice("1003", -1));
    const CProcessListCtrl& list = Download().FileList();
    int touching = -1;
    // The search stops at the first pair in which one file ends on the very second the next
    // begins. The bound row + 1 keeps the second lookup inside the list, and -1 remains when no
    // pair meets.
    for (int row = 0; row + 1 < list.GetItemCount() && touching < 0; ++row)
        if (RecordEnd(Item(KeyOfRow(row)).recordFile) == RecordBegin(Item(KeyOfRow(row + 1)).recordFile))
            touching = row;
    ASSERT_GE(touching, 0) << "two records that meet";
    const std::uint32_t before = KeyOfRow(touching);
    const std::uint32_t after = KeyOfRow(touching + 1);
    const std::int64_t meet = RecordBegin(Item(after).recordFile);
    // The bar sets the start, then the end two minutes later.
    for (const auto& [radio, time] :
         {std::pair{IDC_DOWNLOAD_START_RADIO, meet}, std::pair{IDC_DOWNLOAD_END_RADIO, meet + 120}}) {
        std::tm local{};
        PlatformLocalTime(time, &local);
        CheckRadioButton(Download().GetSafeHwnd(), IDC_DOWNLOAD_START_RADIO, IDC_DOWNLOAD_END_RADIO, radio);
        Download().TimeBar().ShowTime(local.tm_hour, local.tm_min, local.tm_sec);
        Download().SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    }
    ASSERT_EQ(Download().StartTime(), meet);
    ASSERT_EQ(Download().EndTime(), meet + 120);
    EXPECT_EQ(list.GetItemState(touching, LVIS_SELECTED), 0u) << "only the file with footage is selected";
    EXPECT_NE(list.GetItemState(touching + 1, LVIS_SELECTED), 0u);

    // Chosen by hand too, it stays out of the queue.
    Download().FileList().SetItemState(touching, LVIS_SELECTED, LVIS_SELECTED);
    ui.Click(Download().GetDlgItem(IDC_DL_START)->GetSafeHwnd());
    RunEvents(100);
    // Both rows were selected when Start was clicked. The earlier file stays idle and loses its
    // selection, while the later one runs from the meeting second, its own begin, and so is sent
    // without being narrowed.
    EXPECT_EQ(Item(before).state, kDownloadIdle);
    EXPECT_EQ(Cell(touching, 8), L"");
    EXPECT_EQ(list.GetItemState(touching, LVIS_SELECTED), 0u) << "the page shows it is not part of the download";
    EXPECT_EQ(Item(after).state, kDownloadRunning);
    EXPECT_EQ(Item(after).recordFile.beginTime, meet);
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_START_DOWNLOAD), 1);
}

// While the site sends a file, the size still to come falls with each report, and the progress
// cell, which runs past the list's right edge, shows its percentage and speed whole.
TEST_F(DownloadSite, TheRemainingSizeFallsAndTheProgressReadsWhole)
{
    ASSERT_TRUE(SearchDevice("1003", -1));
    const std::uint32_t key = KeyOfRow(0);
    const std::int64_t begin = RecordBegin(Item(key).recordFile);
    std::tm local{};
    // Ten minutes of footage are asked for, so that several progress reports arrive before the
    // file is finished.
    PlatformLocalTime(begin + 600, &local);
    CheckRadioButton(Download().GetSafeHwnd(), IDC_DOWNLOAD_START_RADIO, IDC_DOWNLOAD_END_RADIO,
                     IDC_DOWNLOAD_END_RADIO);
    Download().TimeBar().ShowTime(local.tm_hour, local.tm_min, local.tm_sec);
    Download().SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    SelectRows({0});
    ui.Click(Download().GetDlgItem(IDC_DL_START)->GetSafeHwnd());
    ASSERT_TRUE(RunEventsUntil([&] { return Cell(0, 8) == L"In download"; }));
    // "Not Finish num:  780.000KB" in KB.
    auto pending = [&] {
        const std::wstring text = Download().PendingText();
        // The number follows the first double space. The unit turns it into KB, so values stay
        // comparable when the text changes its unit: "1.500MB" gives 1.5 x 1024 = 1536. Without a
        // double space the result is -1.
        const std::size_t at = text.find(L"  ");
        if (at == std::wstring::npos)
            return -1.0;
        const double value = std::stod(text.substr(at + 2));
        const double unit = text.find(L"GB") != std::wstring::npos   ? 1048576.0
                            : text.find(L"MB") != std::wstring::npos ? 1024.0
                                                                     : 1.0;
        return value * unit;
    };
    const double whole = pending();
    ASSERT_GT(whole, 0.0);
    std::vector<double> seen{whole};
    // Each round waits for a value below the last one, so the collected sizes fall by construction
    // and their number is what gets tested. Four are enough. A file that finishes or a wait that
    // runs out ends the loop early, and at least three values, the first included, must have been
    // seen.
    while (seen.size() < 4 && Item(key).state == kDownloadRunning) {
        const double last = seen.back();
        if (!RunEventsUntil([&] { return Item(key).state != kDownloadRunning || pending() < last; }, 20000))
            break;
        if (Item(key).state == kDownloadRunning)
            seen.push_back(pending());
    }
    ASSERT_GE(seen.size(), 3u) << "the size to come fell with the reports, from " << whole;

    // The reports made by hand below concern a running file, so the transfer must not have ended
    // during the loop.
    ASSERT_EQ(Item(key).state, kDownloadRunning);
    // A fast link: the library reports 1000 KB more a second later, "1000.00KB/s".
    const int total = Item(key).recordFile.fileLength;
    // The file has to be larger than the 1200 reported below, so that the cell still has an undone
    // part at its right end.
    ASSERT_GT(total, 1200);
    // Two reports with one second of the platform clock between them fix the speed: (1200 - 200)
    // KB in 1000 ms is 1000.00KB/s, a long text for the cell.
    Download().OnDownloadProgressReply(DownloadEvent(LOGIC_CMD_DOWNLOAD_PROGRESS, key, 0, 200));
    PlatformClock::RunFor(1000, 10);
    Download().OnDownloadProgressReply(DownloadEvent(LOGIC_CMD_DOWNLOAD_PROGRESS, key, 0, 1200));
    // The progress cell as drawn: a green frame, the green part done, and the text centred. Its
    // pixels, neither green nor the cell's ground, lie at equal distances from the frame, with room
    // on both sides: cut or ended with an ellipsis, the text would reach the frame.
    CProcessListCtrl& list = Download().FileList();
    ::RedrawWindow(list.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    CRect inner;
    ASSERT_TRUE(list.GetSubItemRect(0, 9, LVIR_BOUNDS, inner));
    // One pixel is taken off each side so that the green frame is outside the area searched for
    // text.
    inner.DeflateRect(1, 1);
    CRect client;
    list.GetClientRect(&client);
    EXPECT_LE(inner.right, client.right) << "the progress shows without scrolling";
    const PrintedWindow printed(list.GetSafeHwnd());
    POINT origin{0, 0};
    ::ClientToScreen(list.GetSafeHwnd(), &origin);
    RECT frame{};
    ::GetWindowRect(list.GetSafeHwnd(), &frame);
    // The cell's rectangle counts from the client area, but the printed picture starts at the
    // window's outer corner. With the window at x = 100 and its client area at 102, dx is 2 and is
    // added to each x read from the picture.
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    const COLORREF green = RGB(0, 255, 0);
    // The ground colour is sampled at the far right, which the green part does not reach while the
    // file is unfinished. The check after it guards this: with a green sample, the scan could not
    // tell ground from text.
    const COLORREF ground = printed.Pixel(dx + inner.right - 2, dy + inner.top + 1);
    ASSERT_NE(ground, green) << "the part not done yet";
    // The start values lie outside any cell, so the first text pixel replaces both. If no such
    // pixel is found, right stays -1 and the assertion after the loop stops the test.
    int left = INT_MAX, right = -1;
    for (int y = inner.top + 1; y < inner.bottom - 1; ++y)
        for (int x = inner.left + 1; x < inner.right - 1; ++x)
            if (const COLORREF pixel = printed.Pixel(dx + x, dy + y); pixel != green && pixel != ground) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "the cell shows a text";
    // The rectangle's right side is exclusive, hence the extra 1. For a cell from 100 to 200 with
    // text pixels from 130 to 169, both distances are 30. Three pixels of difference are allowed
    // for rounding and the shapes of the letters.
    const int before = left - inner.left, after = inner.right - 1 - right;
    EXPECT_GE(before, 3);
    EXPECT_GE(after, 3);
    EXPECT_LE(std::abs(before - after), 3) << "centred whole: " << before << " and " << after << " pixels aside";
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ui.Screenshot(module->GetSafeHwnd(), std::string(folder) + "/download-progress.png"));
    }
}

TEST_F(DownloadSite, EndDownloadStopsARunningAndAQueuedFile)
{
    ASSERT_TRUE(SearchDevice("1003", -1));
    SelectRows({0, 1});
    Download().SendMessage(WM_PLIST_CLICK_DONE, 0, 0);
    Download().OnStartDownload();
    const std::uint32_t key0 = KeyOfRow(0);
    const std::uint32_t key1 = KeyOfRow(1);
    // The popup's items follow the selected files when they are updated: with one running and one
    // queued, End can be chosen and Start is grayed. After the stop the second update enables
    // Start again.
    Download().UpdatePopupItems();
    EXPECT_EQ(Download().PopupMenu().GetMenuState(ID_DL_END_DOWNLOAD, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(Download().PopupMenu().GetMenuState(ID_DL_START_DOWNLOAD, MF_BYCOMMAND) & MF_GRAYED, 0u);
    Download().SendMessage(WM_COMMAND, IDC_DL_END, 0);
    // One stop is sent for two files, because the queued one was not yet known to the library and
    // just becomes idle.
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_STOP_DOWNLOAD), 1);
    const LogicCommand* stop = host.LastPosted(LOGIC_CMD_STOP_DOWNLOAD);
    EXPECT_EQ(stop->kind, static_cast<std::int32_t>(key0 & 0xFFFF));
    // The stop carries the whole record as bytes in secondText, compared here with the queue's
    // item as it stands after the download narrowed it.
    EXPECT_EQ(std::memcmp(stop->secondText, &Item(key0).recordFile, sizeof(tagRecordFile)), 0);
    EXPECT_EQ(Item(key0).state, kDownloadIdle);
    EXPECT_EQ(Item(key1).state, kDownloadIdle);
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_START_DOWNLOAD), 1) << "nothing is left to start";
    Download().UpdatePopupItems();
    EXPECT_EQ(Download().PopupMenu().GetMenuState(ID_DL_START_DOWNLOAD, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The library's failed stop shows its text and changes nothing.
    Download().OnStopDownloadReply(DownloadEvent(LOGIC_CMD_STOP_DOWNLOAD, key0, 7));
    EXPECT_TRUE(host.HasTip(L"download result 510 7"));
    EXPECT_EQ(Item(key0).state, kDownloadIdle);
}

TEST_F(DownloadSite, APlatformRecordIsCopiedByThePageInChunks)
{
    // Source 1 lists the platform's own recordings, whose fileName is a path that the test can
    // open directly.
    ASSERT_TRUE(SearchDevice("1003", -1, 1));
    ASSERT_GE(Download().FileList().GetItemCount(), 1);
    const std::uint32_t key = KeyOfRow(0);
    const tagRecordFile record = Item(key).recordFile;
    ASSERT_EQ(record.source, kSourcePlatform);
    const fs::path source(record.fileName);
    ASSERT_TRUE(fs::exists(source));
    SelectRows({0});
    Download().SendMessage(WM_PLIST_CLICK_DONE, 0, 0);
    Download().OnStartDownload();
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_START_DOWNLOAD), 0) << "the page copies platform files itself";
    EXPECT_TRUE(Download().Copy().Running());
    // The copy goes on while the events are run, so the page stays usable, and the wait allows a
    // minute for the whole file.
    ASSERT_TRUE(RunEventsUntil([&] { return Item(key).state == kDownloadFinished; }, 60000));
    EXPECT_FALSE(Download().Copy().Running());
    EXPECT_EQ(Cell(0, 8), L"Finish");
    const std::vector<fs::path> files = DownloadedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".dh") << "a dahua camera's file";
    EXPECT_EQ(fs::file_size(files[0]), fs::file_size(source));
    // The file lies in a date folder inside the user's folder, so the user's name is two levels
    // above it.
    EXPECT_EQ(files[0].parent_path().parent_path().filename(), "admin");
}

TEST_F(DownloadSite, ThePlaybackPagesChannelIsTakenOnlyWhileNothingIsDownloading)
{
    // The playback page has a list of 1003 loaded: switching over searches that channel.
    CPlaybackDlg& playback = module->PlaybackPage();
    module->ShowPlaybackPage();
    playback.Tree().SelectItem(playback.Tree().FindDeviceItemByKey(CString(L"1003")));
    ASSERT_TRUE(RunEventsUntil([&] { return playback.IsReady(); }));
    // The count is taken after the playback page's own search, so that the switch to the download
    // page must add exactly one request.
    const int searches = host.CountPosted(LOGIC_CMD_QUERY_RECORDS);
    module->ShowDownloadPage();
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_QUERY_RECORDS), searches + 1);
    EXPECT_TRUE(Download().IsWindowVisible());
    ASSERT_TRUE(RunEventsUntil([&] { return Download().IsSearchDone(); }));
    ASSERT_GE(Download().FileList().GetItemCount(), 1);

    // While a file downloads, switching over again changes nothing.
    SelectRows({0});
    Download().SendMessage(WM_PLIST_CLICK_DONE, 0, 0);
    Download().OnStartDownload();
    // The queue must be busy before the second switch. A new search there would replace the list
    // under a running transfer, so the request count has to stay where it was.
    ASSERT_EQ(GetDownloadQueueState(Download().Queue()), kQueueDownloading);
    module->ShowPlaybackPage();
    module->ShowDownloadPage();
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_QUERY_RECORDS), searches + 1);
    EXPECT_EQ(GetDownloadQueueState(Download().Queue()), kQueueDownloading);
}

TEST_F(DownloadSite, ClosingAsksOnlyWithFilesQueuedOrRunning)
{
    ASSERT_TRUE(SearchDevice("1003", -1));
    // Idle files only: no question, the list is emptied.
    const std::size_t asked = ui.MessageBoxes().size();
    EXPECT_EQ(Download().ConfirmClose(), 0);
    EXPECT_EQ(ui.MessageBoxes().size(), asked);
    EXPECT_EQ(Download().FileList().GetItemCount(), 0);
    EXPECT_FALSE(Download().IsActivated());

    // ConfirmClose has deactivated the page and emptied its list, so the pages are shown again
    // before a new search can fill it.
    module->ShowAllowedPage();
    module->ShowDownloadPage();
    ASSERT_TRUE(SearchDevice("1003", -1));
    SelectRows({0});
    Download().SendMessage(WM_PLIST_CLICK_DONE, 0, 0);
    Download().OnStartDownload();
    // The watcher's number is kept so that it can be removed before the second exit; otherwise No
    // and Yes would both be set to answer the same question.
    const int no = ui.AnswerMessageBoxes(IDNO);
    module->OnExit();
    ASSERT_EQ(ui.MessageBoxes().size(), asked + 1);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Are you sure to exit while Recode is downloading?");
    EXPECT_TRUE(module->IsWindowVisible()) << "No keeps the module open";
    EXPECT_EQ(GetDownloadQueueState(Download().Queue()), kQueueDownloading);

    ui.RemoveWatcher(no);
    ui.AnswerMessageBoxes(IDYES);
    module->OnExit();
    EXPECT_FALSE(module->IsWindowVisible());
    // Yes stops the running transfer with one request and empties the queue, so the exit in
    // TearDown finds no file to ask about.
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_STOP_DOWNLOAD), 1);
    EXPECT_TRUE(Download().Queue().items.empty());
}

}  // namespace

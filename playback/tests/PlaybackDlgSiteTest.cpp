// The playback page on the simulated site: searching a channel's day and playing its records.
#include "PlaybackSite.h"

#include "automation/ControlAutomation.h"
#include "model/LocalDays.h"
#include "playback/TimeBarScale.h"
#include "res/IconFiles.h"
#include "res/PlaybackResources.h"
#include "skin/SkinTables.h"
#include "video/VideoSurface.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <cstring>
#include <ctime>

namespace {

TEST_F(PlaybackSite, PickingAChannelListsTheSimulatorsRecordingsOfTheDay)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    // "All" finds every recording of the day but the card ones, which need their card number.
    std::vector<CorvexPlannedRecord> planned = Planned("1001", 0);
    std::erase_if(planned, [](const CorvexPlannedRecord& r) { return r.type == 5; });
    ASSERT_FALSE(planned.empty());
    const int window = page->SelectedWindow();
    const tagWindowPlayState& state = page->Window(window);
    ASSERT_EQ(state.recordFiles.size(), planned.size());
    for (std::size_t i = 0; i < planned.size(); ++i) {
        EXPECT_EQ(state.recordFiles[i].recordFile.beginTime, planned[i].beginTime) << i;
        EXPECT_EQ(state.recordFiles[i].recordFile.endTime, planned[i].endTime) << i;
        EXPECT_EQ(state.recordFiles[i].recordFile.recordType, planned[i].type) << i;
    }
    EXPECT_EQ(state.playState, kPlayStopped);
    EXPECT_EQ(state.searchDay, DaysSince2000(PlatformTime()));
    EXPECT_EQ(page->RecordList().GetItemCount(), static_cast<int>(planned.size()));
    DayTimeline timeline;
    state.BuildDayTimeline(timeline);
    EXPECT_EQ(page->TimeBar().RecordTypes(), timeline);
    EXPECT_NE(std::count_if(timeline.begin(), timeline.end(), [](std::uint8_t t) { return t != 0; }), 0);
    EXPECT_TRUE(host.HasTip(L"tip 26"));
    EXPECT_EQ(page->ButtonMode(), 1);

    // One search, one operation-log entry with the count.
    ASSERT_EQ(host.CountPosted(LOGIC_CMD_LOG_RECORD_QUERY), 1);
    EXPECT_EQ(host.LastPosted(LOGIC_CMD_LOG_RECORD_QUERY)->part1, static_cast<int>(planned.size()));
    const LogicCommand* request = host.LastPosted(LOGIC_CMD_QUERY_RECORDS);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(request->kind) >> 18,
              static_cast<std::uint32_t>(DaysSince2000(PlatformTime())));
}

TEST_F(PlaybackSite, ACardSearchFindsTheRecordingsOfThatCard)
{
    std::vector<CorvexPlannedRecord> planned = Planned("1001", 0);
    auto card = std::find_if(planned.begin(), planned.end(), [](const CorvexPlannedRecord& r) { return r.type == 5; });
    ASSERT_NE(card, planned.end());
    CComboBox* type = static_cast<CComboBox*>(page->GetDlgItem(IDC_PB_TYPE));
    ASSERT_NE(type, nullptr);
    type->SetCurSel(4);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PB_TYPE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(type->GetSafeHwnd()));
    CWnd* cardBox = page->GetDlgItem(IDC_PB_CARD);
    ASSERT_NE(cardBox, nullptr);
    EXPECT_TRUE(cardBox->IsWindowVisible());
    cardBox->SetWindowText(CString(card->cardNumber));
    ASSERT_TRUE(SearchChannel("1001", 0));
    const tagWindowPlayState& state = page->Window(page->SelectedWindow());
    ASSERT_EQ(state.recordFiles.size(), 1u);
    EXPECT_EQ(state.recordFiles[0].recordFile.beginTime, card->beginTime);
    EXPECT_STREQ(host.LastPosted(LOGIC_CMD_QUERY_RECORDS)->secondText, card->cardNumber);
}

TEST_F(PlaybackSite, APaneChangeWhileSearchingIsRefused)
{
    HTREEITEM item = page->Tree().FindChannelItemByKey(CString(std::to_wstring(ChannelId("1001", 1)).c_str()));
    ASSERT_NE(item, nullptr);
    page->Tree().SelectItem(item);
    ASSERT_FALSE(page->IsReady());
    const int before = page->SelectedWindow();
    ui.Click(PanePoint(3));
    ui.Pump();
    EXPECT_EQ(page->SelectedWindow(), before);
    EXPECT_TRUE(host.HasTip(L"tip 25"));
    ASSERT_TRUE(RunUntil([&] { return page->IsReady(); }));
    ui.Click(PanePoint(3));
    ui.Pump();
    EXPECT_EQ(page->SelectedWindow(), 3);
}

TEST_F(PlaybackSite, PlayPauseSpeedStepAndStopOnTheDevice)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    const int window = page->SelectedWindow();
    const tagWindowPlayState& state = page->Window(window);
    const tagRecordFile first = state.recordFiles.front().recordFile;
    // The bars stand at the first recording: play starts there.
    page->OnPlay();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    EXPECT_EQ(state.playState, kPlayPlaying);
    EXPECT_EQ(page->ButtonMode(), 2);
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_LOG_START_PLAYBACK), 1);
    const std::int64_t t0 = RecordTimeMs(window);
    EXPECT_GE(t0, static_cast<std::int64_t>(first.beginTime) * 1000);
    RunFor(1000);
    const std::int64_t t1 = RecordTimeMs(window);
    EXPECT_GT(t1, t0);

    page->OnFaster();
    EXPECT_EQ(state.speedStep, 11);
    int rate = 0;
    CorvexGetPlaybackState(site.corvex, page->PaneHandle(window), nullptr, &rate, nullptr);
    EXPECT_EQ(rate, 1);
    RunFor(1000);
    const std::int64_t t2 = RecordTimeMs(window);
    EXPECT_GT(t2 - t1, 1500) << "twice as fast";

    page->OnPause();
    RunFor(100);
    EXPECT_EQ(state.playState, kPlayPaused);
    int flags = 0;
    CorvexGetPlaybackState(site.corvex, page->PaneHandle(window), nullptr, nullptr, &flags);
    EXPECT_TRUE(flags & 1);
    EXPECT_EQ(page->ButtonMode(), 4);

    page->OnStop();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) < 0; }));
    EXPECT_EQ(state.playState, kPlayStopped);
    EXPECT_EQ(page->ButtonMode(), 1);
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_LOG_STOP_PLAYBACK), 1);
}

// The page's speed, pause and play as the operator presses them: the picture always moves at
// the speed the status line shows, and Play after Pause goes on where the picture stood.
class PlaybackSpeedSite : public PlaybackSite {
protected:
    void Press(UINT id)
    {
        HWND button = ::GetDlgItem(page->GetSafeHwnd(), id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(::IsWindowEnabled(button)) << id;
        ui.Click(button);
        Dispatch();
    }
    int LibraryRate(int window)
    {
        int rate = -99;
        CorvexGetPlaybackState(site.corvex, page->PaneHandle(window), nullptr, &rate, nullptr);
        return rate;
    }
    // How far the picture moves in a second of the clock, in milliseconds of the record.
    std::int64_t MovedInASecond(int window)
    {
        RunFor(200);
        const std::int64_t before = RecordTimeMs(window);
        RunFor(1000);
        return RecordTimeMs(window) - before;
    }
    // A click on the hour-minute bar at the minute of the time.
    void ClickTimeBarAt(std::int64_t time)
    {
        std::tm local{};
        ASSERT_TRUE(PlatformLocalTime(static_cast<std::time_t>(time), &local));
        int x = kTimeBarLeft;
        for (int hour = 0, minute = 0; x < page->TimeBar().dayBarRight; ++x)
            if (DayBarTime(page->TimeBar().dayBarRight, x, hour, minute) &&
                hour * 60 + minute >= local.tm_hour * 60 + local.tm_min)
                break;
        ui.Click(ScreenPoint(page->TimeBar().GetSafeHwnd(), x, 59));
        Dispatch();
    }
    bool StartFirstFile(int& window)
    {
        if (!SearchChannel("1001", 0))
            return false;
        window = page->SelectedWindow();
        Press(IDC_PB_PLAY);
        return RunUntil([&] { return RecordTimeMs(window) >= 0; });
    }
};

TEST_F(PlaybackSpeedSite, PlayAfterPauseGoesOnWhereThePictureStoodAtNormalSpeed)
{
    int window = 0;
    ASSERT_TRUE(StartFirstFile(window));
    const tagWindowPlayState& state = page->Window(window);
    tagWindowRecordFile playing;
    ASSERT_EQ(FindWindowRecordFile(state, state.currentFileId, playing), 1);
    RunFor(1000);
    Press(IDC_PB_FASTER);
    Press(IDC_PB_FASTER);
    EXPECT_NE(page->StatusText().find(L"3X"), std::wstring::npos) << page->StatusText().c_str();
    RunFor(2000);
    Press(IDC_PB_PAUSE);
    RunFor(300);
    const std::int64_t paused = RecordTimeMs(window);
    ASSERT_GT(paused - static_cast<std::int64_t>(RecordBegin(playing.recordFile)) * 1000, 5000);

    Press(IDC_PB_PLAY);
    ASSERT_TRUE(RunUntil([&] { return state.playState == kPlayPlaying && RecordTimeMs(window) >= 0; }));
    RunFor(300);
    EXPECT_EQ(state.currentFileId, playing.fileId);
    EXPECT_NEAR(static_cast<double>(RecordTimeMs(window)), static_cast<double>(paused), 1500.0)
        << "the picture goes on from where it stood";
    EXPECT_EQ(state.speedStep, kSpeedNormal);
    EXPECT_EQ(page->StatusText().find(L"X"), std::wstring::npos) << page->StatusText().c_str();
    EXPECT_EQ(LibraryRate(window), 0);
    EXPECT_NEAR(static_cast<double>(MovedInASecond(window)), 1000.0, 300.0);
}

TEST_F(PlaybackSpeedSite, AfterFrameSteppingFasterMovesThePictureAtTheSpeedShown)
{
    int window = 0;
    ASSERT_TRUE(StartFirstFile(window));
    const tagWindowPlayState& state = page->Window(window);
    RunFor(1000);
    Press(IDC_PB_STEP);
    EXPECT_EQ(MovedInASecond(window), 0) << "a stepping picture stands";
    Press(IDC_PB_FASTER);
    EXPECT_EQ(state.speedStep, kSpeedNormal + 1);
    EXPECT_NE(page->StatusText().find(L"2X"), std::wstring::npos) << page->StatusText().c_str();
    EXPECT_NEAR(static_cast<double>(MovedInASecond(window)), 2000.0, 400.0);
}

TEST_F(PlaybackSpeedSite, ATimeBarClickIntoAnotherFileKeepsTheSpeedShown)
{
    int window = 0;
    ASSERT_TRUE(StartFirstFile(window));
    const tagWindowPlayState& state = page->Window(window);
    const int first = state.currentFileId;
    Press(IDC_PB_FASTER);
    Press(IDC_PB_FASTER);
    ASSERT_EQ(state.speedStep, kSpeedNormal + 2);
    // The latest file of the day, far from the first one.
    const tagWindowRecordFile* later = &state.recordFiles.front();
    for (const tagWindowRecordFile& entry : state.recordFiles)
        if (RecordBegin(entry.recordFile) > RecordBegin(later->recordFile))
            later = &entry;
    ASSERT_NE(later->fileId, first);
    const std::int64_t middle = (RecordBegin(later->recordFile) + RecordEnd(later->recordFile)) / 2;
    ASSERT_NO_FATAL_FAILURE(ClickTimeBarAt(middle));
    const int target = later->fileId;
    ASSERT_TRUE(RunUntil([&] { return state.currentFileId == target && RecordTimeMs(window) >= 0; }));
    RunFor(300);
    EXPECT_EQ(state.speedStep, kSpeedNormal + 2);
    EXPECT_NE(page->StatusText().find(L"3X"), std::wstring::npos) << page->StatusText().c_str();
    EXPECT_EQ(LibraryRate(window), 2);
    EXPECT_NEAR(static_cast<double>(MovedInASecond(window)), 3000.0, 500.0);
}

// The status line says what the selected window does after each change of its play state,
// whether the device plays the record (and answers) or the page's player does (and does not).
TEST_F(PlaybackSpeedSite, TheStatusLineFollowsEveryChangeOfThePlayState)
{
    struct Source {
        const wchar_t* row;
        const char* deviceId;
        int channel;  // -1: the camera itself
        int recordSource;
    };
    const Source sources[] = {{L"device", "1001", 0, 2}, {L"platform", "1003", -1, 3}};
    struct Step {
        const char* action;  // a button of the page, or a click on the time bar
        const wchar_t* status;
    };
    const Step steps[] = {
        {"time bar", L"Window3 Play Speed single"},
        {"pause", L"Window3 Pause"},
        {"play", L"Window3 Play Speed single"},
        {"faster", L"Window3 Play Speed 2X"},
        {"pause", L"Window3 Pause"},
        {"play", L"Window3 Play Speed single"},
        {"stop", L"Window3 Wait play"},
        {"play", L"Window3 Play Speed single"},
        {"stop all", L"Window3 Wait play"},
    };
    ui.Click(PanePoint(2));
    ui.Pump();
    ASSERT_EQ(page->SelectedWindow(), 2);
    const tagWindowPlayState& state = page->Window(2);
    for (const Source& source : sources) {
        SCOPED_TRACE(testing::Message() << "source " << CString(source.row).GetString());
        ASSERT_TRUE(ChooseComboItem(ui, page->GetDlgItem(IDC_PB_SOURCE)->GetSafeHwnd(), source.row));
        HTREEITEM item = source.channel < 0 ? page->Tree().FindDeviceItemByKey(CString(source.deviceId))
                                            : page->Tree().FindChannelItemByKey(CString(
                                                  std::to_wstring(ChannelId(source.deviceId, source.channel)).c_str()));
        ASSERT_NE(item, nullptr);
        page->Tree().SelectItem(item);
        ASSERT_TRUE(RunUntil([&] { return page->IsReady(); }, 20000));
        ASSERT_FALSE(state.recordFiles.empty());
        ASSERT_EQ(state.recordFiles.front().recordFile.source, source.recordSource);
        const tagRecordFile& first = state.recordFiles.front().recordFile;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.action);
            const std::string action = step.action;
            if (action == "time bar")
                ClickTimeBarAt((RecordBegin(first) + RecordEnd(first)) / 2);
            else if (action == "pause")
                Press(IDC_PB_PAUSE);
            else if (action == "play")
                Press(IDC_PB_PLAY);
            else if (action == "faster")
                Press(IDC_PB_FASTER);
            else if (action == "stop")
                Press(IDC_PB_STOP);
            else
                Press(IDC_PB_STOP_ALL);
            EXPECT_TRUE(RunUntil([&] { return page->StatusText() == step.status; }, 2000))
                << "shows \"" << CString(page->StatusText().c_str()).GetString() << "\" in play state "
                << state.playState;
            RunFor(500);
            EXPECT_EQ(page->StatusText(), step.status) << "and stays";
        }
    }
}

TEST_F(PlaybackSite, PlayRefusalsShowTheirTips)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    page->OnPlay();
    RunFor(100);
    host.tips.clear();
    EXPECT_EQ(page->PlayRecordFile(page->SelectedWindow(), 0, 0), -1);
    EXPECT_TRUE(host.HasTip(L"tip 16"));
    // A time outside every record of the list.
    page->TimeBar().ShowTime(23, 59, 59);
    page->SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    EXPECT_TRUE(host.HasTip(L"tip 9"));
}

TEST_F(PlaybackSite, FindNextWalksTheMatchesAndKeepsTenTexts)
{
    CWnd* box = page->GetDlgItem(IDC_PB_SEARCH_TEXT);
    ASSERT_NE(box, nullptr);
    auto findNext = [&](const wchar_t* text) {
        box->SetWindowText(text);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PB_FIND_NEXT, BN_CLICKED), 0);
        ui.Pump();
        return page->Tree().GetSelectedItem();
    };
    // The two cameras match by their device items and their channels, which bear their names.
    std::vector<HTREEITEM> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(findNext(i == 0 ? L"CAMERA" : L"camera"));
    for (HTREEITEM item : seen)
        EXPECT_NE(std::wstring(page->Tree().GetItemText(item).GetString()).find(L"camera"), std::wstring::npos);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << i;
    EXPECT_EQ(seen[4], seen[0]) << "after the last of the four matches, the first again";

    int boxes = 0;
    ui.WhenMessageBoxOpens([&](const vela::automation::ShownMessageBox& shown) {
        boxes += shown.text == L"Can't find next!";
        PostMessageW(shown.box, WM_COMMAND, IDOK, 0);
    });
    findNext(L"no such name");
    findNext(L"");
    EXPECT_EQ(boxes, 2);

    for (const wchar_t* text :
         {L"L", L"Lo", L"Lob", L"Lobb", L"Lobby", L"Lobby ", L"Lobby D", L"Lobby DV", L"Lobby DVR", L"G"})
        findNext(text);
    CComboBox* combo = static_cast<CComboBox*>(box);
    EXPECT_EQ(combo->GetCount(), 10);
    CString oldest;
    combo->GetLBText(0, oldest);
    EXPECT_NE(std::wstring(oldest.GetString()), L"CAMERA") << "the eleventh text drops the oldest";

    combo->AddString(L"a search text far longer than the box is wide, and longer still");
    CRect boxRect;
    combo->GetClientRect(&boxRect);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PB_SEARCH_TEXT, CBN_DROPDOWN),
                      reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    EXPECT_GT(combo->GetDroppedWidth(), boxRect.Width() + 100) << "the list is as wide as its widest text";
}

// The record list's check marks follow its selection.
TEST_F(PlaybackSite, TheRecordListsCheckMarksFollowItsSelection)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    CProcessListCtrl& list = page->RecordList();
    ASSERT_GE(list.GetItemCount(), 3);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(0));
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(1, 0, LVIS_SELECTED);
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(list.GetCheck(2));
}

// Each search takes the next pane that does not play: four channels play side by side, each
// showing its own recording, and the stop-all button ends them all.
TEST_F(PlaybackSite, FourPanesPlayFourChannelsAndStopAllEndsThem)
{
    const std::pair<const char*, int> channels[] = {{"1001", 0}, {"1001", 1}, {"1002", 0}, {"1003", 0}};
    for (const auto& [device, number] : channels) {
        ASSERT_TRUE(SearchChannel(device, number)) << device << " " << number;
        const int window = page->SelectedWindow();
        page->OnPlay();
        ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; })) << device << " " << number;
    }
    RunFor(500);
    std::set<int> windows;
    for (int pane = 0; pane < kPlaybackPanes; ++pane) {
        EXPECT_EQ(page->Window(pane).playState, kPlayPlaying) << pane;
        EXPECT_GE(RecordTimeMs(pane), 0) << pane;
        windows.insert(page->Window(pane).channel * 10000 + std::atoi(page->Window(pane).deviceId));
    }
    EXPECT_EQ(windows.size(), 4u);
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        owner.window.SetWindowPos(nullptr, 0, 0, 1010, 712, SWP_NOZORDER);
        page->ShowWindow(SW_SHOW);
        ::RedrawWindow(owner.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        EXPECT_TRUE(ui.Screenshot(page->GetSafeHwnd(), std::string(folder) + "/playback-page.png"));
    }
    page->OnStopAll();
    ASSERT_TRUE(RunUntil([&] {
        for (int pane = 0; pane < kPlaybackPanes; ++pane)
            if (RecordTimeMs(pane) >= 0)
                return false;
        return true;
    }));
    for (int pane = 0; pane < kPlaybackPanes; ++pane)
        EXPECT_EQ(page->Window(pane).playState, kPlayStopped) << pane;
}

// Platform records of a camera are the platform store's half-hour files: they play through the
// media player into the pane, and the end of one starts the next on the GUI thread.
TEST_F(PlaybackSite, PlatformRecordsPlayThroughThePlayerOneAfterAnother)
{
    ASSERT_NO_FATAL_FAILURE(SearchPlatformRecords(L"1003"));
    // A span of the bars, 10:00 to 10:50 of the day: two half-hour files.
    ASSERT_NO_FATAL_FAILURE(PlayTenToTenFifty());
    const int window = page->SelectedWindow();
    const tagWindowPlayState& state = page->Window(window);
    ASSERT_GE(state.recordFiles.size(), 2u);
    EXPECT_EQ(state.recordFiles[0].recordFile.source, 3);

    page->TimeBar().ShowTime(10, 29, 58);
    page->SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    EXPECT_EQ(state.playState, kPlayPlaying);
    EXPECT_EQ(state.usesPlayer, 1);
    EXPECT_EQ(state.playerKind, 1) << "a dahua camera";
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_START_PLAYBACK), 0) << "nothing goes to the device";
    const int first = state.currentFileId;
    RunFor(500);
    EXPECT_TRUE(ReadVideoFrame(WindowFromId(page->PaneHandle(window)), [](const VideoFrame&) {}))
        << "the player draws into the pane";
    ASSERT_TRUE(RunUntil([&] { return state.currentFileId != first; }, 10000)) << "the next file follows";
    EXPECT_EQ(state.playState, kPlayPlaying);
    EXPECT_EQ(RecordBegin(state.recordFiles[1].recordFile), RecordBegin([&] {
                  tagWindowRecordFile now;
                  FindWindowRecordFile(state, state.currentFileId, now);
                  return now.recordFile;
              }()));

    page->OnPause();
    EXPECT_EQ(state.playState, kPlayPaused);
    page->OnPlay();
    EXPECT_EQ(state.playState, kPlayPlaying) << "a paused platform record resumes";
    page->OnStop();
    EXPECT_EQ(state.playState, kPlayStopped);
    EXPECT_EQ(state.playerChannel, -1);
    EXPECT_EQ(state.usesPlayer, 0);
}

// A channel played at a time of another day: the search covers the two minutes before it, the
// calendar goes to that day and the window plays from the span's begin; a key the tree does not
// hold plays nothing.
TEST_F(PlaybackSite, PlayChannelAtTimeSearchesAndPlaysTheRequestedDay)
{
    const int before = host.CountPosted(LOGIC_CMD_QUERY_RECORDS);
    page->PlayChannelAtTime(CString(L"999999"), 0, PlatformTime() - 86400);
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_QUERY_RECORDS), before);

    const std::int64_t at = PlatformTime() - 86400 - 3600;  // yesterday, an hour earlier
    page->PlayChannelAtTime(CString(std::to_wstring(ChannelId("1001", 0)).c_str()), 0, at);
    const LogicCommand* request = host.LastPosted(LOGIC_CMD_QUERY_RECORDS);
    ASSERT_NE(request, nullptr);
    std::int32_t begin = 0;
    std::int32_t end = 0;
    std::memcpy(&begin, reinterpret_cast<const char*>(request) + 32, 4);
    std::memcpy(&end, reinterpret_cast<const char*>(request) + 36, 4);
    EXPECT_EQ(end, at);
    EXPECT_EQ(begin, at - 120);
    EXPECT_EQ(static_cast<std::uint32_t>(request->kind) >> 18, static_cast<std::uint32_t>(DaysSince2000(at)));
    std::tm day{};
    PlatformLocalTime(static_cast<std::time_t>(at), &day);
    int year = 0;
    int month = 0;
    int date = 0;
    page->Calendar().GetDate(year, month, date);
    EXPECT_EQ(date, day.tm_mday) << "the calendar shows the requested day";

    const int window = page->SelectedWindow();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    EXPECT_NEAR(static_cast<double>(RecordTimeMs(window)) / 1000.0, static_cast<double>(at - 120), 5.0);
}

// An alarm's linked channels play one after the other at the alarm's time, each in a pane of its
// own: the next channel is searched only after the previous one was sent to play. A channel the
// user may not play back and a device the organisation does not know are passed over.
TEST_F(PlaybackSite, LinkedChannelsPlayOneAfterTheOtherInPanesOfTheirOwn)
{
    CFLDevice* denied = cache.FindDevice("1002");
    ASSERT_NE(denied, nullptr);
    denied->rights.blocks[RIGHT_BLOCK_PLAYBACK - 1][3] = 0;
    const std::pair<const char*, int> playable[] = {{"1001", 0}, {"1003", 0}, {"1002", 1}};
    // A moment all three channels recorded the two minutes before.
    auto covered = [&](std::int64_t at) {
        for (const auto& [device, number] : playable) {
            const auto records = Planned(device, number);
            if (std::none_of(records.begin(), records.end(), [&](const CorvexPlannedRecord& record) {
                    return record.type == 6 && record.beginTime <= at - 120 && record.endTime >= at;
                }))
                return false;
        }
        return true;
    };
    std::int64_t at = PlatformTime() - 300;
    while (!covered(at) && at > PlatformTime() - 6 * 3600)
        at -= 300;
    ASSERT_TRUE(covered(at));

    page->PlayLinkedChannels(at, {{"1001", 0}, {"1002", 3}, {"4711", 0}, {"1003", 0}, {"1002", 1}});
    EXPECT_TRUE(page->IsLinkedMode());
    ASSERT_TRUE(RunUntil([&] { return !page->IsLinkedMode(); }, 30000));
    ASSERT_TRUE(RunUntil([&] {
        for (int pane = 0; pane < 3; ++pane)
            if (RecordTimeMs(pane) < 0)
                return false;
        return true;
    }));
    for (int pane = 0; pane < 3; ++pane) {
        const tagWindowPlayState& state = page->Window(pane);
        EXPECT_STREQ(state.deviceId, playable[pane].first) << pane;
        EXPECT_EQ(state.channel, playable[pane].second) << pane;
        EXPECT_EQ(state.playState, kPlayPlaying) << pane;
        EXPECT_NEAR(static_cast<double>(RecordTimeMs(pane)) / 1000.0, static_cast<double>(at - 120), 10.0) << pane;
    }
    EXPECT_EQ(page->Window(3).playState, kPlayIdle);

    // Each channel's search follows the play request of the one before.
    std::vector<std::string> order;
    for (const LogicCommand& record : host.posted) {
        if (record.code == LOGIC_CMD_QUERY_RECORDS)
            order.push_back("search " + std::string(record.deviceId) + "/" + std::to_string(record.channel));
        else if (record.code == LOGIC_CMD_START_PLAYBACK)
            order.push_back("play " + std::string(record.deviceId) + "/" + std::to_string(record.channel));
    }
    order.erase(std::unique(order.begin(), order.end()), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"search 1001/0", "play 1001/0", "search 1003/0", "play 1003/0",
                                               "search 1002/1", "play 1002/1"}));
}

// A late reply of a search that a newer one replaced, its end or a failure, neither stops the
// Linked channels that recorded nothing at the time (here: before the kept days) find nothing to
// play and no play reply follows: the queue goes on past them and ends instead of waiting.
TEST_F(PlaybackSite, LinkedChannelsWithNothingToPlayEndTheQueue)
{
    const std::int64_t longAgo = PlatformTime() - 40 * 86400;
    page->PlayLinkedChannels(longAgo, {{"1001", 0}, {"1002", 1}});
    ASSERT_TRUE(RunUntil([&] { return !page->IsLinkedMode(); }, 20000));
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_START_PLAYBACK), 0);
    const LogicCommand* last = host.LastPosted(LOGIC_CMD_QUERY_RECORDS);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->deviceId, "1002") << "the second channel was searched too";
    EXPECT_TRUE(host.HasTip(L"tip 9"));
}

// window playing that channel nor ends the wait of a search in flight.
TEST_F(PlaybackSite, ALateReplyOfAReplacedSearchChangesNothing)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    const int window = page->SelectedWindow();
    page->OnPlay();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    const LogicCommand* request = host.LastPosted(LOGIC_CMD_QUERY_RECORDS);
    ASSERT_NE(request, nullptr);
    const std::int32_t staleKind = request->kind - 1;  // the request id before the last one
    // A search of another channel is in flight meanwhile.
    HTREEITEM other = page->Tree().FindChannelItemByKey(CString(std::to_wstring(ChannelId("1002", 2)).c_str()));
    ASSERT_NE(other, nullptr);
    page->Tree().SelectItem(other);
    ASSERT_FALSE(page->IsReady());
    for (int result : {0, 5}) {
        host.tips.clear();
        LogicCommand reply = SiteFixture::Command(LOGIC_CMD_QUERY_RECORDS);
        reply.kind = staleKind;
        reply.value = result;
        reply.channel = 0;
        std::strcpy(reply.deviceId, "1001");
        page->OnSearchRecordsReply(reply);
        EXPECT_EQ(page->Window(window).playState, kPlayPlaying) << result;
        EXPECT_FALSE(page->IsReady()) << result;
        EXPECT_TRUE(host.tips.empty()) << result;
    }
    RunFor(200);
    EXPECT_GE(RecordTimeMs(window), 0) << "the window still plays";
}

TEST_F(PlaybackSite, RepliesForAWindowNoPaneHasShowTip12AndNothingElse)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    for (int code : {LOGIC_CMD_START_PLAYBACK, LOGIC_CMD_PAUSE_PLAYBACK, LOGIC_CMD_STOP_PLAYBACK}) {
        host.tips.clear();
        LogicCommand record = SiteFixture::Command(code);
        record.channel = 0x7777;
        record.wide32 = 0x7777;
        if (code == LOGIC_CMD_START_PLAYBACK)
            page->OnPlayRecordReply(record);
        else if (code == LOGIC_CMD_PAUSE_PLAYBACK)
            page->OnPauseReply(record);
        else
            page->OnStopPlayReply(record);
        EXPECT_TRUE(host.HasTip(L"tip 12")) << code;
    }
    EXPECT_EQ(page->Window(page->SelectedWindow()).playState, kPlayStopped);
    EXPECT_EQ(host.CountPosted(LOGIC_CMD_LOG_STOP_PLAYBACK), 0);
}

}  // namespace

namespace {

bool HasPicture(std::int32_t windowId)
{
    return ReadVideoFrame(WindowFromId(windowId), [](const VideoFrame&) {});
}

void ScreenshotIfAsked(vela::automation::Session& ui, const char* name)
{
    if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(ui.Screenshot(nullptr, std::string(folder) + "/" + name));
    }
}

}  // namespace

// A rectangle dragged over a pane playing a device record in zoom mode: the zoom window opens
// twice its size over it and the library draws the region there; a second rectangle moves the
// region (518), leaving zoom mode switches it off, and no rectangle block is left behind.
TEST_F(PlaybackSite, RegionZoomOfADeviceRecordDrawsTheRegionAndLeavesNoBlockBehind)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    const int window = page->SelectedWindow();
    page->OnPlay();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    RunFor(300);
    const int baseline = CorvexLiveMemoryBlocks();
    CPlaybackForRoomDlg& zoom = page->ZoomWindow();
    EXPECT_FALSE(zoom.IsWindowVisible());

    page->OnGridZoomRect(window, 20, 40, 120, 100, 0);
    EXPECT_FALSE(zoom.IsWindowVisible()) << "only in zoom mode";
    page->OnZoomMode();
    ASSERT_TRUE(page->IsZoomMode());
    // Drawn from the bottom right up: normalised to (20, 40)-(120, 100).
    page->OnGridZoomRect(window, 120, 100, 20, 40, 0);
    RunFor(300);
    ASSERT_TRUE(zoom.IsWindowVisible());
    CRect placed;
    zoom.GetWindowRect(&placed);
    EXPECT_EQ(placed.Size(), CSize(200, 120));
    const POINT corner = ScreenPoint(WindowFromId(page->PaneHandle(window)), 20, 40);
    EXPECT_EQ(placed.TopLeft(), CPoint(corner.x - 50, corner.y - 30)) << "centred on the rectangle";
    EXPECT_STREQ(zoom.DeviceId(), "1001");
    EXPECT_EQ(zoom.SourceWindow(), page->PaneHandle(window));
    ASSERT_TRUE(RunUntil([&] { return HasPicture(zoom.HostPaneId()); })) << "the region is drawn in the zoom pane";

    page->OnGridZoomRect(window, 200, 150, 300, 210, 0);
    RunFor(300);
    EXPECT_TRUE(HasPicture(zoom.HostPaneId()));
    ScreenshotIfAsked(ui, "playback-zoom.png");

    ui.Click(page->GetDlgItem(IDC_PB_ZOOM)->GetSafeHwnd());
    RunFor(300);
    ASSERT_FALSE(page->IsZoomMode());
    EXPECT_FALSE(HasPicture(zoom.HostPaneId())) << "leaving zoom mode switched the zoom off";
    EXPECT_FALSE(zoom.IsWindowVisible()) << "and hid its window";
    EXPECT_EQ(CorvexLiveMemoryBlocks(), baseline) << "every rectangle block was freed";

    // Leaving the page takes the zoom window (which has no owner) with it.
    page->OnZoomMode();
    page->OnGridZoomRect(window, 20, 40, 120, 100, 0);
    RunFor(300);
    ASSERT_TRUE(zoom.IsWindowVisible());
    page->Deactivate();
    RunFor(300);
    EXPECT_FALSE(zoom.IsWindowVisible());
    EXPECT_FALSE(HasPicture(zoom.HostPaneId()));
    EXPECT_EQ(CorvexLiveMemoryBlocks(), baseline);
}

// A platform record plays through the media player: its region is drawn by the player into the
// player zoom window; leaving zoom mode hides the window and ends the region display.
TEST_F(PlaybackSite, RegionZoomOfAPlatformRecordGoesThroughThePlayer)
{
    ASSERT_NO_FATAL_FAILURE(SearchPlatformRecords(L"1003"));
    page->TimeBar().ShowTime(10, 5, 0);
    page->SendMessage(WM_TIMESECTION_CHANGED, 0, 0);
    const int window = page->SelectedWindow();
    const tagWindowPlayState& state = page->Window(window);
    ASSERT_EQ(state.usesPlayer, 1);
    RunFor(300);

    CLocalFileForRoomDlg& zoom = page->PlayerZoomWindow();
    page->OnZoomMode();
    page->OnGridZoomRect(window, 40, 30, 140, 90, 0);
    RunFor(300);
    ASSERT_TRUE(zoom.IsWindowVisible());
    CRect placed;
    zoom.GetWindowRect(&placed);
    EXPECT_EQ(placed.Size(), CSize(200, 120));
    EXPECT_EQ(zoom.Port(), state.playerChannel);
    EXPECT_FALSE(page->ZoomWindow().IsWindowVisible()) << "the device zoom stays out of it";
    ASSERT_TRUE(RunUntil([&] { return HasPicture(zoom.HostPaneId()); })) << "the player draws the region";
    std::uint32_t before = 0;
    ReadVideoFrame(WindowFromId(zoom.HostPaneId()), [&](const VideoFrame& frame) { before = frame.pixels[0]; });

    // A second rectangle on the same port replaces the region and the display goes on.
    page->OnGridZoomRect(window, 200, 150, 300, 210, 0);
    RunFor(300);
    EXPECT_TRUE(HasPicture(zoom.HostPaneId()));
    ASSERT_TRUE(zoom.LastRegion().has_value());
    EXPECT_EQ(zoom.LastRegion()->left, 200);
    ScreenshotIfAsked(ui, "playback-player-zoom.png");

    ui.Click(page->GetDlgItem(IDC_PB_ZOOM)->GetSafeHwnd());
    RunFor(100);
    ASSERT_FALSE(page->IsZoomMode());
    EXPECT_FALSE(zoom.IsWindowVisible());
    EXPECT_FALSE(HasPicture(zoom.HostPaneId())) << "the region display ended";
    page->OnStop();
}

// In zoom mode the cursor over the selected pane is the program's magnifier, its hot spot at the
// lens; over another pane and outside zoom mode the page leaves the cursor alone.
TEST_F(PlaybackSite, ZoomModeShowsTheMagnifierOverTheSelectedPane)
{
    RegisterCursorFile(std::wstring(VELA_PROGRAM_DIR L"/"), IDC_ZOOM_CURSOR_FILE);
    auto isMagnifier = [](HCURSOR cursor) {
        ICONINFO info{};
        if (cursor == nullptr || !GetIconInfo(cursor, &info))
            return false;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return !info.fIcon && info.xHotspot == 13 && info.yHotspot == 13;
    };
    auto cursorAt = [&](POINT at) {
        SetCursorPos(at.x, at.y);
        ui.Pump();
        SetCursor(nullptr);
        page->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(page->GetSafeHwnd()),
                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    ASSERT_EQ(page->SelectedWindow(), 0);
    EXPECT_FALSE(isMagnifier(cursorAt(PanePoint(0))));
    page->OnZoomMode();
    EXPECT_TRUE(isMagnifier(cursorAt(PanePoint(0))));
    EXPECT_FALSE(isMagnifier(cursorAt(PanePoint(3))));
    page->OnZoomMode();
    EXPECT_FALSE(isMagnifier(cursorAt(PanePoint(0))));
}

// The page's message bar stands where no control of the page is: the tree's and the record list's
// left panel, the search row, the record source and type, the calendar.
TEST_F(PlaybackSite, TheMessageBarCoversNoControlOfThePage)
{
    ASSERT_EQ(host.tipPlaces.count(page.get()), 1u);
    const RECT place = host.tipPlaces[page.get()];
    EXPECT_GE(place.right - place.left, 200);
    EXPECT_GE(place.bottom - place.top, 30) << "two lines of text";
    for (UINT panel : {IDC_PB_ORGANIZE, IDC_PB_RECORD_LIST}) {
        ui.Click(page->GetDlgItem(panel)->GetSafeHwnd());
        ui.Pump();
        for (int row : {0, 4}) {  // "All", and "Card" which shows the card number
            static_cast<CComboBox*>(page->GetDlgItem(IDC_PB_TYPE))->SetCurSel(row);
            page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PB_TYPE, CBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(page->GetDlgItem(IDC_PB_TYPE)->GetSafeHwnd()));
            EXPECT_EQ(ShownControlsOver(page->GetSafeHwnd(), place), std::vector<int>{})
                << "panel " << panel << ", type row " << row;
        }
    }
}

// The page's message bar follows the page when the page moves or changes size.
TEST_F(PlaybackSite, TheMessageBarFollowsThePage)
{
    const int before = host.tipMoves;
    page->SetWindowPos(nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_GT(host.tipMoves, before) << "moved";
    const int moved = host.tipMoves;
    page->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GT(host.tipMoves, moved) << "resized";
}

namespace {

// The list entry that holds a time, the latest-starting one when several do.
const tagWindowRecordFile* EntryAt(const tagWindowPlayState& state, std::int64_t time)
{
    const tagWindowRecordFile* found = nullptr;
    for (const tagWindowRecordFile& entry : state.recordFiles)
        if (RecordBegin(entry.recordFile) <= time && time < RecordEnd(entry.recordFile))
            found = &entry;
    return found;
}

}  // namespace

// The end of a device file goes on with the file that holds the next second (tip 14); the end of
// the day's last file stops the window and starts nothing.
TEST_F(PlaybackSite, TheEndOfADeviceFileGoesOnWithTheNextAndTheLastStops)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    const int window = page->SelectedWindow();
    const tagWindowPlayState& state = page->Window(window);
    ASSERT_GE(state.recordFiles.size(), 3u);
    const tagWindowRecordFile first = state.recordFiles.front();
    host.tips.clear();
    ASSERT_EQ(page->PlayRecordFile(window, first.fileId, RecordEnd(first.recordFile) - 3), 1);
    ASSERT_TRUE(RunUntil([&] { return state.currentFileId != first.fileId && RecordTimeMs(window) >= 0; }, 15000));
    EXPECT_TRUE(host.HasTip(L"tip 14"));
    EXPECT_EQ(state.playState, kPlayPlaying);
    const std::int64_t next = RecordEnd(first.recordFile) + 1;
    tagWindowRecordFile now;
    ASSERT_EQ(FindWindowRecordFile(state, state.currentFileId, now), 1);
    EXPECT_TRUE(RecordBegin(now.recordFile) <= next && next <= RecordEnd(now.recordFile)) << "it holds the next second";

    page->OnStop();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) < 0; }));
    const tagWindowRecordFile* last = &state.recordFiles.front();
    for (const tagWindowRecordFile& entry : state.recordFiles)
        if (RecordEnd(entry.recordFile) >= RecordEnd(last->recordFile))
            last = &entry;
    const tagWindowRecordFile lastFile = *last;
    ASSERT_EQ(EntryAt(state, RecordEnd(lastFile.recordFile) + 1), nullptr);
    host.tips.clear();
    ASSERT_EQ(page->PlayRecordFile(window, lastFile.fileId, RecordEnd(lastFile.recordFile) - 3), 1);
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    ASSERT_TRUE(RunUntil([&] { return state.playState == kPlayStopped; }, 15000));
    RunFor(500);
    EXPECT_LT(RecordTimeMs(window), 0) << "nothing plays after the last file";
    EXPECT_FALSE(host.HasTip(L"tip 14"));
}

// The volume bar opens the channel's sound at its level and closes it at its left edge; the
// program's mute of that channel empties the bar, and stopping the window closes its sound.
TEST_F(PlaybackSite, TheVolumeBarOpensAndClosesTheChannelsSound)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    const int window = page->SelectedWindow();
    const tagWindowPlayState& state = page->Window(window);
    auto click = [&](int x) {
        page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, (CPlaybackDlg::kVolumeRect.top + 2)));
    };
    click(CPlaybackDlg::kVolumeRect.left + 20);
    EXPECT_EQ(state.volumePos, 0) << "no sound before the window plays";
    EXPECT_TRUE(host.sounds.empty());

    page->OnPlay();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    const std::string handle = std::to_string(page->PaneHandle(window));
    click(CPlaybackDlg::kVolumeRect.left + 20);
    EXPECT_EQ(state.volumePos, 20);
    EXPECT_EQ(state.soundOn, 1);
    ASSERT_FALSE(host.sounds.empty());
    EXPECT_EQ(host.sounds.back(), "open " + handle + " 1001 0 2");
    click(CPlaybackDlg::kVolumeRect.left);
    EXPECT_EQ(state.volumePos, 0);
    EXPECT_EQ(host.sounds.back(), "close 1001 0 2");

    click(CPlaybackDlg::kVolumeRect.left + 40);
    page->MuteChannelSound("1001", 1);
    EXPECT_EQ(state.volumePos, 40) << "another channel's mute";
    page->MuteChannelSound("1001", 0);
    EXPECT_EQ(state.volumePos, 0);
    EXPECT_EQ(state.soundOn, 0);

    click(CPlaybackDlg::kVolumeRect.left + 40);
    page->OnStop();
    EXPECT_EQ(host.sounds.back(), "close 1001 0 2");
    EXPECT_EQ(state.volumePos, 0);
}

// The slider seeks inside the playing file by its percentage, held to 0..100.
TEST_F(PlaybackSite, TheSliderSeeksInsideThePlayingFile)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    const int window = page->SelectedWindow();
    const tagWindowPlayState& state = page->Window(window);
    page->OnPlay();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(window) >= 0; }));
    tagWindowRecordFile playing;
    ASSERT_EQ(FindWindowRecordFile(state, state.currentFileId, playing), 1);
    const double begin = static_cast<double>(RecordBegin(playing.recordFile));
    const double length = static_cast<double>(RecordEnd(playing.recordFile)) - begin;
    ASSERT_GT(length, 600.0);
    // The high word is not part of the position.
    for (const auto& [lParam, fraction] : {std::pair{MAKELPARAM(50, 0), 0.5}, std::pair{MAKELPARAM(25, 7), 0.25}}) {
        page->SendMessage(WM_SLIDER_MOVED, 0, lParam);
        const double target = begin + length * fraction;
        EXPECT_TRUE(RunUntil([&] { return std::abs(RecordTimeMs(window) / 1000.0 - target) < 10.0; }, 3000))
            << fraction << ": " << RecordTimeMs(window) / 1000.0 - target;
        EXPECT_EQ(state.currentFileId, playing.fileId) << fraction;
    }
    // Past the range: the file's end, where the next file takes over.
    page->SendMessage(WM_SLIDER_MOVED, 0, MAKELPARAM(0x7FFF, 0));
    EXPECT_TRUE(RunUntil(
        [&] { return state.currentFileId != playing.fileId || RecordTimeMs(window) / 1000.0 > begin + length - 10; },
        3000));
}

// Synchronous play starts every window with a list at the bars' time: a stopped one at once, one
// playing another time (not the selected one) after it was stopped and 2 seconds had passed.
TEST_F(PlaybackSite, SynchronousPlayStartsEveryWindowAtTheBarsTime)
{
    ASSERT_TRUE(SearchChannel("1001", 0));
    const int first = page->SelectedWindow();
    page->OnPlay();
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(first) >= 0; }));
    ASSERT_TRUE(SearchChannel("1002", 1));
    const int second = page->SelectedWindow();
    ASSERT_NE(second, first);
    // A time both channels recorded.
    std::int64_t at = 0;
    for (const tagWindowRecordFile& entry : page->Window(second).recordFiles) {
        const std::int64_t candidate = RecordBegin(entry.recordFile) + 600;
        if (entry.recordFile.recordType == 6 && RecordEnd(entry.recordFile) > candidate + 60 &&
            EntryAt(page->Window(first), candidate) != nullptr && candidate < PlatformTime() - 3600) {
            at = candidate;
            break;
        }
    }
    ASSERT_NE(at, 0);
    std::tm local{};
    ASSERT_TRUE(PlatformLocalTime(static_cast<std::time_t>(at), &local));
    page->TimeBar().ShowTime(local.tm_hour, local.tm_min, local.tm_sec);

    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PB_SYNC_PLAY, BN_CLICKED), 0);
    EXPECT_EQ(page->Window(second).playState, kPlayPlaying) << "the stopped window starts at once";
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(second) >= 0; }));
    EXPECT_NEAR(RecordTimeMs(second) / 1000.0, static_cast<double>(at), 5.0);
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(first) < 0; }, 1000)) << "the playing one stops first";
    RunFor(1000);
    EXPECT_LT(RecordTimeMs(first), 0) << "and waits";
    ASSERT_TRUE(RunUntil([&] { return RecordTimeMs(first) >= 0; }, 3000));
    EXPECT_NEAR(RecordTimeMs(first) / 1000.0, static_cast<double>(at), 5.0);
}

// The outside next-file notices name their window by lParam / 3 (+551, +559) or (lParam - 1) / 3
// (+555, +557, +558): that window goes on with its next platform file; another window number does
// nothing.
TEST_F(PlaybackSite, OutsideNoticesPlayTheNextPlatformFileOfTheirWindow)
{
    ASSERT_NO_FATAL_FAILURE(SearchPlatformRecords(L"1003"));
    ASSERT_NO_FATAL_FAILURE(PlayTenToTenFifty());
    const int window = page->SelectedWindow();
    const tagWindowPlayState& state = page->Window(window);
    ASSERT_GE(state.recordFiles.size(), 2u);
    const int first = state.recordFiles[0].fileId;
    const struct {
        UINT code;
        LPARAM lParam;
        bool next;
    } cases[] = {
        {WM_USER + 551, 3 * window, true},
        {WM_USER + 559, 3 * window + 2, true},
        {WM_USER + 555, 3 * window + 1, true},
        {WM_USER + 557, 3 * window + 3, true},
        {WM_USER + 558, 3 * window + 1, true},
        {WM_USER + 551, 3 * 4, false},
        {WM_USER + 558, 3 * 4 + 1, false},
        {WM_USER + 559, -3, false},
        {WM_USER + 551, 3 * ((window + 1) % 4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code - WM_USER) + " " + std::to_string(c.lParam));
        ASSERT_EQ(page->PlayRecordFileDirect(window, first, 0), 1);
        page->SendMessage(c.code, 0, c.lParam);
        EXPECT_EQ(state.currentFileId != first, c.next);
        EXPECT_EQ(state.playState, kPlayPlaying);
    }
    page->OnStop();
}

// The search labels show the page's skin through them. The page clips its children, so a label
// that left its background alone would keep whatever covered it last: here a window laid over the
// labels and taken away again.
TEST_F(PlaybackSite, TheSearchLabelsShowTheSkinBeneathThemAfterAWindowOverThemGoes)
{
    const HBITMAP skin = GetPlaybackSkinBitmap(0);
    ASSERT_NE(skin, nullptr);
    for (int id : {IDC_PLAYBACK_SOURCE_LABEL, IDC_PLAYBACK_TYPE_LABEL}) {
        SCOPED_TRACE(id);
        CWnd* label = page->GetDlgItem(id);
        ASSERT_NE(label, nullptr);
        CRect box;
        label->GetWindowRect(&box);
        HWND cover = CreateWindowExW(WS_EX_TOPMOST, L"Static", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, box.left,
                                     box.top, box.Width(), box.Height(), nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(cover, nullptr);
        ui.Pump();
        DestroyWindow(cover);
        ui.Pump();

        // The label's right end, past its text, against the skin at the same place of the page.
        CRect onPage = box;
        page->ScreenToClient(&onPage);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        const HGDIOBJ old = SelectObject(memory, skin);
        for (int y = 1; y < box.Height() - 1; y += 3) {
            const COLORREF shown = GetPixel(screen, box.right - 3, box.top + y);
            EXPECT_EQ(shown, GetPixel(memory, onPage.right - 3, onPage.top + y)) << "row " << y;
        }
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }
}

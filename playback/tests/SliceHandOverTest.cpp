// The playback module hands a channel over to slice analysis: the playback page's slice button,
// the module's page button while the page is marked, and Exit back to the playback page.
#include "PlaybackModuleSite.h"
#include "PlaybackTestTime.h"
#include "model/LocalDays.h"
#include "playback/SliceAnalyseDlg.h"

namespace {

// Runs the whole playback module against the simulated site and checks how a channel passes
// between the playback page and the slice page. Each step settles the site, takes its events and
// routes them by play handle, so that a reply reaches the page that owns the playback. SetUp shows
// the page and sends it the device list, which fills the tree that SearchModuleChannel selects
// from. The tests then go in through the button or OnSliceAnalysis and come back through the
// module's OnExit, which leaves slice analysis first and closes the module on a second call.
class SliceHandOver : public PlaybackModuleSite {
protected:
    void SetUp() override
    {
        PlaybackModuleSite::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenModule());
        module->ShowAllowedPage();
        module->PlaybackPage().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        ui.Pump();
    }
    void TearDown() override
    {
        if (module) {
            // The answer has to be arranged before OnExit, because a modal box holds the call
            // until it is answered. Two exits follow: with slice analysis open the first one just
            // leaves it, and the second closes the module. The short run afterwards delivers the
            // replies still under way while the pages exist.
            ui.WhenMessageBoxOpens(
                [](const vela::automation::ShownMessageBox& shown) { PostMessageW(shown.box, WM_COMMAND, IDYES, 0); });
            module->OnExit();
            module->OnExit();
            RunModule(100);
            module->DestroyWindow();
        }
        module.reset();
        PlaybackModuleSite::TearDown();
    }
    CPlaybackDlg& Page() { return module->PlaybackPage(); }
    CSliceAnalyseDlg& Slice() { return module->SliceAnalysePage(); }

    // The program's dispatcher: the slice window's replies first, then the playback page's.
    void DispatchModule()
    {
        site.Settle();
        for (LogicCommand& event : site.TakeEvents()) {
            switch (event.code) {
            // Both pages get the records reply, since it has no play handle to route by. The
            // request's tag names the requester, kRequesterSlice for a search of the slice page.
            case LOGIC_CMD_QUERY_RECORDS:
                Page().OnSearchRecordsReply(event);
                Slice().OnSearchRecordsReply(event);
                break;
            case LOGIC_CMD_START_PLAYBACK:
            case LOGIC_CMD_PLAYBACK_POS:
                // The handle travels in wide32 for start and progress events but in channel for a
                // stop, so the two cases read different fields. A result of 0 means that the slice
                // page does not hold the handle, and the event goes to the playback page.
                if (Slice().FindPlayHandle(static_cast<int>(event.wide32)) != 0)
                    event.code == LOGIC_CMD_START_PLAYBACK ? Slice().OnPlayRecordReply(event)
                                                           : Slice().OnPlayProgressReply(event);
                else
                    event.code == LOGIC_CMD_START_PLAYBACK ? Page().OnPlayRecordReply(event)
                                                           : Page().OnPlayProgressReply(event);
                break;
            case LOGIC_CMD_STOP_PLAYBACK:
                if (Slice().FindPlayHandle(event.channel) != 0)
                    Slice().OnStopPlayReply(event);
                else
                    Page().OnStopPlayReply(event);
                break;
            case LOGIC_CMD_SLICE_OPENED:
                Slice().OnSliceOpenReply(event);
                break;
            default:
                break;
            }
        }
        ui.Pump();
    }
    bool RunModuleUntil(const std::function<bool()>& condition, int budgetMs = 5000)
    {
        return StepUntil([this] { DispatchModule(); }, condition, budgetMs);
    }
    void RunModule(int ms)
    {
        StepFor([this] { DispatchModule(); }, ms);
    }
    bool SearchModuleChannel(const char* deviceId, int number)
    {
        HTREEITEM item =
            Page().Tree().FindChannelItemByKey(CString(std::to_wstring(ChannelId(deviceId, number)).c_str()));
        if (item == nullptr)
            return false;
        // Selecting the item is enough to start the search; IsReady then turns true through the
        // replies that DispatchModule delivers. An unknown channel returns false before anything
        // is selected.
        Page().Tree().SelectItem(item);
        return RunModuleUntil([&] { return Page().IsReady(); });
    }
};

TEST_F(SliceHandOver, TheSliceButtonOpensTheChannelAtTheBarsMomentAndExitComesBack)
{
    ASSERT_TRUE(SearchModuleChannel("1001", 0));
    const int window = Page().SelectedWindow();
    Page().OnPlay();
    ASSERT_TRUE(RunModuleUntil([&] { return Page().Window(window).playState == kPlayPlaying; }));
    int year = 0, month = 0, day = 0;
    Page().Calendar().GetDate(year, month, day);
    // The bar's time is read while the window plays and just before the click. No module events
    // are dispatched between here and the comparison with the time picker, so playback progress
    // cannot move the expected moment on.
    const TimeOfDay at = Page().TimeBar().current;
    const std::int64_t moment = LocalTime(year, month, day, at.hour, at.minute, at.second);

    CWnd* button = Page().GetDlgItem(IDC_PB_SLICE);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsWindowEnabled());
    ui.Click(button->GetSafeHwnd());
    ui.Pump();
    EXPECT_NE(Page().Window(window).playState, kPlayPlaying) << "the page's window stops first";
    EXPECT_TRUE(Page().IsSliceAnalysisOpen());
    EXPECT_FALSE(Page().IsWindowVisible());
    EXPECT_TRUE(Slice().IsWindowVisible());
    ASSERT_TRUE(Slice().IsOpen());
    const LogicCommand* search = host.LastPosted(LOGIC_CMD_QUERY_RECORDS);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(RecordSearchRequester(*search), kRequesterSlice);
    EXPECT_STREQ(search->deviceId, "1001");
    EXPECT_EQ(search->channel, 0);
    SYSTEMTIME shown{};
    ASSERT_EQ(Slice().TimePicker().GetTime(&shown), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(shown.wHour, at.hour);
    EXPECT_EQ(shown.wMinute, at.minute);
    EXPECT_EQ(shown.wSecond, at.second);
    ASSERT_TRUE(RunModuleUntil([&] { return Slice().IsSearchFinished(); }));
    EXPECT_FALSE(Slice().PlayState().recordFiles.empty());
    EXPECT_EQ(Slice().PlayState().searchDay, DaysSince2000(moment));

    // The playback page button leads to the slice page while the page is marked.
    module->ShowDownloadPage();
    EXPECT_FALSE(Slice().IsWindowVisible());
    module->ShowPlaybackPage();
    EXPECT_TRUE(Slice().IsWindowVisible());
    EXPECT_FALSE(Page().IsWindowVisible());

    // Exit leaves slice analysis for the playback page; the module stays.
    module->OnExit();
    // The first exit ends slice analysis alone: both pages agree that it is closed while the
    // module window stays visible.
    EXPECT_FALSE(Slice().IsOpen());
    EXPECT_FALSE(Page().IsSliceAnalysisOpen());
    EXPECT_TRUE(Page().IsWindowVisible());
    EXPECT_TRUE(module->IsWindowVisible());
    module->OnExit();
    EXPECT_FALSE(module->IsWindowVisible());
}

TEST_F(SliceHandOver, AnAnalysisTheOperatorKeepsHoldsTheModuleOpen)
{
    ASSERT_TRUE(SearchModuleChannel("1001", 0));
    Page().OnSliceAnalysis();
    ASSERT_TRUE(RunModuleUntil([&] { return Slice().IsSearchFinished(); }));
    Slice().OnStartAnalyse();
    ASSERT_TRUE(Slice().IsAnalysing());
    // IDNO refuses to end the running analysis, so the exit must stop at the slice page and not go
    // on to hide the module. TearDown later arranges IDYES for the same question.
    ui.WhenMessageBoxOpens(
        [](const vela::automation::ShownMessageBox& shown) { PostMessageW(shown.box, WM_COMMAND, IDNO, 0); });
    module->OnExit();
    EXPECT_TRUE(Slice().IsOpen());
    EXPECT_TRUE(Slice().IsWindowVisible());
    EXPECT_TRUE(module->IsWindowVisible());
}

}  // namespace

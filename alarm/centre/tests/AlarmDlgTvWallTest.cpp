/*
 * Drives the alarm dialog's TV-wall linkage against a simulated decoder, and the filling of a
 * monitor task from the videos in the dialog's panes. In the first half the dialog queues decoder
 * commands and releases them one a second of simulated time, so a test moves the clock, pumps the
 * window's messages and then reads the simulator's message list and window states. In the second
 * half videos are opened in chosen panes, a click makes one pane current, and the task that
 * results is flattened to strings for comparison.
 */
#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"
#include "model/XMLMonitorScheme.h"

#include <functional>
#include <string>
#include <tuple>
#include <utility>

namespace {

// The first octet sits in the highest byte. The value is above the int32 maximum, so it is kept
// unsigned here.
constexpr std::uint32_t kWallDecoder = 0xC000021F;  // 192.0.2.31, the site's "Wall decoder" (1007)

// The alarm centre's TV-wall linkage on the site's wall decoder: the front-door contact's relation
// names the decoder's window 1 and links the lobby's main entrance and the gate camera.
class DecoderLinkage : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        AlarmCentreSite::SetUp();
        host.forwardToCorvex = true;
        Open();
    }

    // Index -1 with no buffer asks for the number of messages received so far; nothing resets it
    // between the cases of one test.
    int Messages() { return CorvexDecoderMessages(site.corvex, "1007", -1, nullptr, 0); }
    std::string Message(int index)
    {
        std::string text(4096, '\0');
        CorvexDecoderMessages(site.corvex, "1007", index, text.data(), static_cast<int>(text.size()));
        return text.c_str();
    }
    // What decoder window w shows: "address/channel", or "" when it shows no channel.
    std::string Shown(int window)
    {
        CorvexDecoderWindow state{};
        // A failed query and a window in another state than 2 both read as "", so "" alone does
        // not prove that the window exists.
        if (CorvexGetDecoderWindow(site.corvex, "1007", window, &state) < 0 || state.nState != 2)
            return "";
        return std::string(state.address) + "/" + std::to_string(state.channel);
    }
    void Wait(ULONGLONG milliseconds)
    {
        // The clock moves before the pump, so that a timer falling due within the wait is handled
        // in this same call.
        PlatformClock::Advance(milliseconds);
        ui.Pump();
    }
    // Until decoder window w shows a channel (or none), with a generous bound.
    bool WaitForWindow(int window, bool showing)
    {
        // At most 100 waits of 50 ms, five simulated seconds. The state is read before each wait,
        // so a window already as wanted costs no time.
        for (int n = 0; n < 100; ++n) {
            if ((Shown(window) != "") == showing)
                return true;
            Wait(50);
        }
        return false;
    }
    // Lets every queued decoder command go (one a second), with a generous bound.
    void Drain()
    {
        for (int n = 0; n < 30 && !dialog->decoderQueue.empty(); ++n)
            Wait(1000);
        ASSERT_TRUE(dialog->decoderQueue.empty());
    }
    void EditFrontDoorRelate(const std::function<void(tagAlarmRelate&)>& edit)
    {
        // The relations may be touched only between lock and unlock. The edit runs with the lock
        // held, so it should do no more than change the record it is given.
        engine.LockConfig();
        for (tagAlarmRelate& relate : engine.RelatesLocked())
            if (FieldText(relate.devid) == "1001" && relate.alarmtype == 4)
                edit(relate);
        engine.UnlockConfig();
    }
    // A global TV-wall record whose one output is the wall decoder's target window, so that its
    // window map follows the decoder placements.
    void AddTvWallRecord(std::int32_t chlindex, std::map<std::int32_t, std::int32_t> windowMap = {})
    {
        AlarmGlobalList globals;
        engine.GetGlobals(globals);
        tagAlarmGlobal record;
        record.alarmtype = -1;
        tagAlarmTv output;
        // The record keeps the address signed: 3221226015 becomes -1073741281 with the same 32
        // bits, and casting back gives the address again.
        output.devid = static_cast<std::int32_t>(kWallDecoder);
        output.chlindex = chlindex;
        output.wndnum = 4;
        output.windowMap = std::move(windowMap);
        record.tvs.push_back(output);
        globals.push_back(record);
        engine.SetGlobals(globals);
    }
    std::map<std::int32_t, std::int32_t> WindowMap()
    {
        // Returns a copy from the first TV-wall record that has an output. A test that adds its
        // own record must remove earlier ones first, or it would read theirs.
        AlarmGlobalList globals;
        engine.GetGlobals(globals);
        for (const tagAlarmGlobal& record : globals)
            if (record.alarmtype == -1 && !record.tvs.empty())
                return record.tvs.front().windowMap;
        return {};
    }
    // The front door's external alarm, as its linkage report runs it for a rehearsal.
    void RunFrontDoor() { dialog->RunTvWallLinkage(dialog->previewAlarm.tvwnds, 2, "1001", 0, 1, "rehearsal"); }
};

TEST_F(DecoderLinkage, CamerasGoToTheTargetWindowsASecondApartAndComeOffInTheSameRhythm)
{
    RunFrontDoor();
    ASSERT_EQ(Messages(), 1) << "the first command goes at once";
    EXPECT_NE(Message(0).find(R"("nCmd":1)"), std::string::npos);
    EXPECT_NE(Message(0).find(R"("szPasswd":"dvr-lobby")"), std::string::npos) << "the camera's own login";
    EXPECT_EQ(Shown(0), "192.0.2.11/0");
    // 999 ms and then one more pin the spacing to exactly a second: a shorter gap fails the first
    // check, a longer one the second.
    Wait(999);
    EXPECT_EQ(Messages(), 1);
    Wait(1);
    ASSERT_EQ(Messages(), 2);
    EXPECT_EQ(Shown(1), "192.0.2.21/0");

    // This refers to the dialog's live list, which the exchange further down empties, so its
    // entries have to be checked before that.
    const std::vector<TvWallLinkRecord>& records = dialog->previewAlarm.tvwnds;
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t n = 0; n < records.size(); ++n) {
        EXPECT_EQ(records[n].kind, 1);
        EXPECT_EQ(records[n].target, kWallDecoder);
        EXPECT_EQ(records[n].output, static_cast<int>(n));
        ASSERT_NE(records[n].camera, nullptr);
    }
    EXPECT_EQ(records[1].sequence, records[0].sequence + 1);
    EXPECT_EQ(std::string(records[0].camera->address), "192.0.2.11");
    EXPECT_EQ(std::string(records[0].camera->kindCode), "dahua");
    EXPECT_EQ(std::string(records[1].camera->password), "cam-gate");

    // Ending right after the second start: its stop waits its second, the next one another.
    dialog->EndTvWallLinkage(std::exchange(dialog->previewAlarm.tvwnds, {}));
    EXPECT_EQ(Messages(), 2);
    Wait(1000);
    ASSERT_EQ(Messages(), 3);
    EXPECT_NE(Message(2).find(R"("nCmd":7)"), std::string::npos);
    EXPECT_NE(Message(2).find(R"("szPasswd":"dec-wall")"), std::string::npos) << "the decoder's own login";
    EXPECT_EQ(Shown(0), "");
    EXPECT_EQ(Shown(1), "192.0.2.21/0");
    Wait(1000);
    EXPECT_EQ(Messages(), 4);
    EXPECT_EQ(Shown(1), "");
    // Two starts and two stops make four messages; a further five seconds show that nothing is
    // repeated or left in the queue.
    Wait(5000);
    EXPECT_EQ(Messages(), 4);
}

TEST_F(DecoderLinkage, TheTargetAndTheDecodersAnswersDecideWhatIsPlaced)
{
    // The target is one-based and the decoder's windows zero-based: target 3 puts the cameras on
    // windows 2 and 3. With target 4 the second camera would need window 4, so its command goes
    // out (two messages) but its placement does not stay. The unknown 9999 uses up window 0
    // without a command, which leaves 1003 on window 1. Without a decoder nothing is sent at all.
    const struct {
        const char* name;
        std::uint32_t address;
        std::int32_t chlindex;
        std::vector<const char*> cameras;
        std::vector<int> placed;  // the decoder windows with a placement
        int messages;
    } cases[] = {
        {"target window 3", kWallDecoder, 3, {"1001", "1003"}, {2, 3}, 2},
        {"the second camera past the decoder's four windows", kWallDecoder, 4, {"1001", "1003"}, {3}, 2},
        {"a camera the organisation does not know keeps its window", kWallDecoder, 1, {"9999", "1003"}, {1}, 1},
        {"no decoder at the address", 0xC0000263, 1, {"1001", "1003"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit outlasts its case, so each case sets the whole output list and both cameras
        // again.
        EditFrontDoorRelate([&](tagAlarmRelate& relate) {
            relate.tvs.assign(1, tagRelateTv{c.address, c.chlindex, 0});
            for (std::size_t n = 0; n < c.cameras.size(); ++n)
                CopyFixedText(relate.channels[n].devid, c.cameras[n]);
        });
        AlarmGlobalList globals;
        engine.GetGlobals(globals);
        std::erase_if(globals, [](const tagAlarmGlobal& record) { return record.alarmtype == -1; });
        engine.SetGlobals(globals);
        AddTvWallRecord(c.chlindex);
        // Messages pile up over the cases, so only the difference counts. It is taken before the
        // linkage ends and therefore covers the starts alone.
        const int before = Messages();
        RunFrontDoor();
        Drain();
        EXPECT_EQ(Messages() - before, c.messages);
        std::vector<int> placed;
        for (const TvWallLinkRecord& record : dialog->previewAlarm.tvwnds)
            placed.push_back(record.output);
        EXPECT_EQ(placed, c.placed);
        // The TV-wall record's window map holds the placements that stayed, under the external index.
        std::map<std::int32_t, std::int32_t> expected;
        // The key is the placement's sequence. The value 4 stands for the kind of alarm and not
        // for a window, so it is the same for both cameras.
        if (c.address == kWallDecoder)
            for (const TvWallLinkRecord& record : dialog->previewAlarm.tvwnds)
                expected[record.sequence] = 4;
        EXPECT_EQ(WindowMap(), expected);
        dialog->EndTvWallLinkage(std::exchange(dialog->previewAlarm.tvwnds, {}));
        Drain();
        EXPECT_TRUE(WindowMap().empty());
        for (int window = 0; window < 4; ++window)
            EXPECT_EQ(Shown(window), "") << window;
    }
}

TEST_F(DecoderLinkage, TheFrontDoorAlarmShowsItsCamerasOnTheWallUntilAlarmOk)
{
    ASSERT_EQ(site.Arm("1001", 0, 2, 1), 0);
    ASSERT_EQ(CorvexFireDeviceAlarm(site.corvex, "1001", 2, 0, 1), 0);
    Dispatch();
    ASSERT_EQ(dialog->alarms.size(), 1u);
    // The reference points into the dialog's map and dies when the command below removes the
    // alarm, so it is used only before that.
    const tagAlarmInfo& entry = dialog->alarms.begin()->second;
    ASSERT_EQ(entry.tvwnds.size(), 2u);
    // Window 1 is served second, so once it shows its camera window 0 has had its turn too. The
    // same holds for clearing below.
    EXPECT_TRUE(WaitForWindow(1, true));
    EXPECT_EQ(Shown(0), "192.0.2.11/0");
    EXPECT_EQ(Shown(1), "192.0.2.21/0");

    dialog->alarmList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dialog->SendMessage(WM_COMMAND, 1108);
    EXPECT_TRUE(dialog->alarms.empty());
    EXPECT_TRUE(WaitForWindow(1, false));
    EXPECT_EQ(Shown(0), "");
}

TEST_F(DecoderLinkage, TheWindowAnswersWhileFourCommandsWait)
{
    RunFrontDoor();
    RunFrontDoor();
    dialog->ClearTvWallLinkage();
    ASSERT_EQ(Messages(), 1);
    // Two runs queue two starts each and the clearing adds one, five commands in all. The first
    // left at once and four wait.
    ASSERT_EQ(dialog->decoderQueue.size(), 4u);
    // The operator switches the list's filter meanwhile.
    ui.Click(ui.Control(dialog->GetSafeHwnd(), 1173));
    ui.Pump();
    EXPECT_EQ(dialog->alarmFilter, 0);
    EXPECT_EQ(dialog->decoderQueue.size(), 4u);
    for (int sent = 2; sent <= 5; ++sent) {
        Wait(1000);
        EXPECT_EQ(Messages(), sent);
    }
    // The last was the clearing of window 0 with the decoder's own kind.
    EXPECT_NE(Message(4).find(R"("nChn":0)"), std::string::npos);
    EXPECT_NE(Message(4).find(R"("nCmd":7)"), std::string::npos);
    EXPECT_EQ(Shown(0), "");
    // The clearing concerns window 0 only, so the camera from the second run stays on window 1.
    EXPECT_EQ(Shown(1), "192.0.2.21/0");
}

TEST_F(DecoderLinkage, AllAlarmOkClearsThePlacementsOfTheFilterAndWindowZero)
{
    // The map values tell the kinds apart: 4 is external, 6 host, 7 and 9 iDms. "Host" therefore
    // removes only 1002, while "AllInfo" removes 1001 and 1002 and leaves the two iDms entries.
    const struct {
        const char* name;
        UINT tab;
        std::map<std::int32_t, std::int32_t> left;
    } cases[] = {
        {"\"Host\" keeps all but the host placements", 1179, {{1001, 4}, {1003, 7}, {1004, 9}}},
        {"\"AllInfo\" keeps the iDms placements", 1173, {{1003, 7}, {1004, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmGlobalList globals;
        engine.GetGlobals(globals);
        std::erase_if(globals, [](const tagAlarmGlobal& record) { return record.alarmtype == -1; });
        engine.SetGlobals(globals);
        // Placements of other alarms, with sequences this test's own never reach.
        AddTvWallRecord(1, {{1001, 4}, {1002, 6}, {1003, 7}, {1004, 9}});
        RunFrontDoor();
        Drain();
        ASSERT_EQ(Shown(0), "192.0.2.11/0");
        std::map<std::int32_t, std::int32_t> before = WindowMap();
        for (const TvWallLinkRecord& record : dialog->previewAlarm.tvwnds)
            before.erase(record.sequence);
        // Four entries left over show that this run's own sequences did not collide with 1001 to
        // 1004.
        ASSERT_EQ(before.size(), 4u);
        // Dropping the records without ending the linkage sends no stop, so window 0 can only be
        // cleared by the command under test.
        dialog->previewAlarm.tvwnds.clear();

        ui.Click(ui.Control(dialog->GetSafeHwnd(), c.tab));
        ui.Pump();
        dialog->SendMessage(WM_COMMAND, 1166);
        Drain();
        std::map<std::int32_t, std::int32_t> left = WindowMap();
        // This run's own external placements survive the "Host" case. Their sequences are below
        // 1000, so they are filtered out before the comparison.
        std::erase_if(left, [](const auto& placement) { return placement.first < 1000; });
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(Shown(0), "");
        dialog->ClearTvWallLinkage();
        Drain();
    }
}

}  // namespace

namespace {

// The panes' videos as the send-to-VMS dialog's task: pane 1 plays the gate camera, pane 2 the
// lobby recorder's lift hall (channel 2); panes 0 and 3 play nothing.
class SendToMatrix : public AlarmCentreSite {
protected:
    void SetUp() override
    {
        AlarmCentreSite::SetUp();
        Open();
        ShowAlarmVideos();
        for (auto [pane, device, channel] : {std::tuple{1, "1003", 0}, std::tuple{2, "1001", 2}}) {
            LogicCommand open = SiteFixture::VideoCommand(201, static_cast<int>(PaneWindow(pane)), device, channel);
            site.corvex->PostCommand(&open);
        }
        // The posted commands have to be dispatched and given simulated time before the panes
        // count as playing.
        Dispatch();
        PlatformClock::RunFor(500, 10);
    }
    long PaneWindow(long pane) { return panelux::GridPaneWindow(dialog->videoGrid, pane); }
    void ClickPane(int pane)
    {
        CRect grid;
        dialog->videoGrid.GetWindowRect(&grid);
        // Aims at the middle of a quarter, with panes numbered row by row: in a 400 by 200 grid at
        // the origin pane 3 is clicked at (300, 150).
        const CPoint point(pane % 2 == 0 ? grid.left + grid.Width() / 4 : grid.right - grid.Width() / 4,
                           pane < 2 ? grid.top + grid.Height() / 4 : grid.bottom - grid.Height() / 4);
        // A second between clicks keeps two in a row from counting as a double click, which would
        // enlarge the pane.
        PlatformClock::Advance(1000);
        ui.Click(point);
        ui.Pump();
    }
    // The task's windows as "id/device/number/kind", "" for an empty window.
    static std::vector<std::string> Windows(XMLMonitorScheme& scheme)
    {
        std::vector<std::string> out;
        XMLTask* task = scheme.FirstTask();
        // A missing or differently named task gets its own marker, so it cannot be mistaken for a
        // task whose windows are empty.
        if (task == nullptr || std::string(task->name) != "sendtomatrix")
            return {"no task"};
        for (int w = 0; w < task->windowCount; ++w) {
            XMLChannel* channel = task->windows[w] != nullptr ? task->windows[w]->FirstChannel() : nullptr;
            out.push_back(channel == nullptr
                              ? ""
                              : std::to_string(channel->id) + "/" + channel->deviceId + "/" +
                                    std::to_string(channel->no) + "/" + std::to_string(channel->devType));
        }
        return out;
    }
};

TEST_F(SendToMatrix, ThePanesVideosFillTheTaskByMode)
{
    const std::string gate = "1003/1003/0/1", lift = "100102/1001/2/1";
    // Mode 1 packs the playing panes together, mode 2 keeps all four positions and mode 0 takes
    // the current pane alone. With keep set, mode 0 leaves the pane at its own index, so pane 2
    // comes after two empty windows. A current pane without video still yields one empty window,
    // but the result is -1.
    const struct {
        const char* name;
        int mode;
        int current;
        int keep;
        int result;
        std::vector<std::string> windows;
    } cases[] = {
        {"every playing pane", 1, 0, 0, 1, {gate, lift}},
        {"the four panes", 2, 0, 0, 1, {"", gate, lift, ""}},
        {"the current pane", 0, 2, 0, 1, {lift}},
        {"the current pane in its place", 0, 2, 1, 1, {"", "", lift}},
        {"a current pane that plays nothing", 0, 3, 0, -1, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickPane(c.current);
        XMLMonitorScheme scheme;
        EXPECT_EQ(dialog->FillSendToMatrix(scheme, c.mode, cache, c.keep), c.result);
        EXPECT_EQ(Windows(scheme), c.windows);
    }

    // One pane enlarged: it is the first visible one, and every mode sends one window.
    ClickPane(2);
    dialog->OnGridDblClick();
    ui.Pump();
    EXPECT_EQ(dialog->FirstVisiblePane(), 2);
    XMLMonitorScheme enlarged;
    EXPECT_EQ(dialog->FillSendToMatrix(enlarged, 2, cache, 1), 1);
    EXPECT_EQ(Windows(enlarged), std::vector<std::string>{lift});
}

TEST_F(SendToMatrix, NothingPlayingOrNothingVisibleIsNothingToSend)
{
    for (long pane : {1L, 2L}) {
        LogicCommand close = SiteFixture::VideoCommand(203, static_cast<int>(PaneWindow(pane)), "", 0);
        site.corvex->PostCommand(&close);
    }
    Dispatch();
    PlatformClock::RunFor(500, 10);
    XMLMonitorScheme all;
    // The two failures differ: -1 comes with a task of four empty windows, while the 0 further
    // down means that no task was made.
    EXPECT_EQ(dialog->FillSendToMatrix(all, 1, cache, 0), -1);
    EXPECT_EQ(Windows(all), std::vector<std::string>(4, ""));

    // With no pane wider than a pixel there is nothing to place the task after.
    dialog->videoGrid.MoveWindow(0, 0, 1, 1);
    ui.Pump();
    EXPECT_EQ(dialog->FirstVisiblePane(), -1);
    XMLMonitorScheme four;
    EXPECT_EQ(dialog->FillSendToMatrix(four, 2, cache, 0), 0);
    EXPECT_EQ(four.FirstTask(), nullptr);
}

}  // namespace

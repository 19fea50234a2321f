// The TV-wall window on the simulated site: decoders as boxes, window selection, manual channels,
// layouts, plans assigned and run, the alarm mode and the plan files written on closing.
#include "TvWallSite.h"

#include <cstdlib>

#include "automation/ControlAutomation.h"

#include "devices/DeviceTreeDlg.h"
#include "res/TvWallResources.h"
#include "tvwall/DlgNVDPlan.h"
#include "tvwall/DecoderMenu.h"
#include "tvwall/DlgTvWall.h"

namespace {

bool Has(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

}  // namespace

// Puts the real wall window on the simulated site and drives it with clicks in client coordinates.
// SetUp leaves one decoder listed, its plan file written and the first state read taken, so a test
// starts with nothing owed and can tell its own requests and messages apart.
class TvWallWindow : public TvWallSite {
protected:
    void SetUp() override
    {
        TvWallSite::SetUp();
        wall = std::make_unique<CDlgTvWall>(host);
        ASSERT_TRUE(wall->Create(nullptr));
        // The size is fixed because the tests press at fixed client points, counted from places
        // such as box 0's corner at (320, 75).
        wall->SetWindowPos(nullptr, 0, 0, 1024, 768, SWP_SHOWWINDOW | SWP_NOZORDER);
        // The device list comes first, then the rebuild that gives a new decoder its file; the
        // closing tick takes the state read owed since creation.
        wall->SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        wall->RebuildDecoderPlanFiles();
        Tick();
    }
    void TearDown() override
    {
        // SetUp may have stopped before the window was made. The window goes before the base class
        // tears down, because it was built on the host.
        if (wall)
            wall->DestroyWindow();
        wall.reset();
        TvWallSite::TearDown();
    }
    POINT Screen(int x, int y)
    {
        POINT point{x, y};
        ::ClientToScreen(wall->GetSafeHwnd(), &point);
        return point;
    }
    void Press(int x, int y)
    {
        ui.Click(Screen(x, y));
        ui.Pump();
    }
    // One state tick and what the site does meanwhile.
    void Tick()
    {
        // The condition is never true, so this runs the full 200 ms in steps of 20 instead of
        // returning at the first change.
        ui.PumpUntil([] { return false; }, 200, 20);
    }
    bool Visible(int button) { return wall->Button(button).IsWindowVisible() != FALSE; }
    void ClickButton(int button)
    {
        ui.Click(wall->Button(button).GetSafeHwnd());
        ui.Pump();
    }
    // Selects by the channel's key, made from device id and number. The assertion ends just this
    // helper, not the calling test, which would go on with the old selection.
    void SelectChannel(const char* deviceId, int number)
    {
        HTREEITEM item =
            wall->Tree().FindChannelItemByKey(CString(std::to_wstring(ChannelId(deviceId, number)).c_str()));
        ASSERT_NE(item, nullptr);
        wall->Tree().SelectItem(item);
    }
    std::string PlanFile() { return VmsTestFolder::Read(host.ProgramFolder() + "192.0.2.31_vmsplan.vVms"); }
    void Shot(const char* name)
    {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR"))
            ui.Screenshot(wall->GetSafeHwnd(), std::string(folder) + "/" + name);
    }

    std::unique_ptr<CDlgTvWall> wall;
};

TEST_F(TvWallWindow, ListsTheWallDecoderAndSelectsWindowsByWhereThePressFalls)
{
    ASSERT_EQ(wall->decoderCount, 1);
    EXPECT_EQ(wall->decoderIds[0], 1007);
    EXPECT_EQ(wall->decoderWindows[0], 4);
    EXPECT_EQ(wall->decoderNames[0], L"Wall decoder");
    for (int page = 0; page < 5; ++page)
        EXPECT_FALSE(Visible(kTvFirstPage + page)) << "one decoder needs no pages";
    EXPECT_TRUE(std::filesystem::exists(host.ProgramFolder() + "192.0.2.31_vmsplan.vVms"))
        << "the rebuild gives a new decoder its file";

    struct Case {
        int windows;
        int dx, dy;  // from box 0's corner (320, 75); -1: outside every box
        int expected;
    };
    // Windows are numbered row by row from 1. With 9 windows, (150, 70) falls in the third column
    // of the second row: 3 + 3 = 6. With 16, (60, 60) falls in the second column of the second
    // row: 4 + 2 = 6. A press outside every box keeps box 0 selected but goes back to window 1.
    const Case cases[] = {{4, 150, 70, 2}, {4, 10, 110, 3}, {4, 200, 200, 4}, {4, -1, -1, 1},
                          {9, 150, 70, 6}, {9, 207, 207, 9}, {9, 207, 10, 3}, {16, 60, 60, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windows) + " windows at " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        wall->decoderWindows[0] = c.windows;
        // No row expects 7, so a press that leaves the selection alone can't pass by accident.
        wall->selectedWindow = 7;
        if (c.dx < 0)
            Press(100, 720);
        else
            Press(320 + c.dx, 75 + c.dy);
        EXPECT_EQ(wall->selectedBox, 0);
        EXPECT_EQ(wall->selectedWindow, c.expected);
        EXPECT_TRUE(wall->StateRequested() || c.windows != 4);
    }
    // The fourth box answers over its whole square, its last 20 pixels included.
    Press(320 + 200, 340 + 100);
    EXPECT_EQ(wall->selectedBox, 3);
    Press(530, 440);
    EXPECT_EQ(wall->selectedBox, 3) << "the gap between boxes belongs to none";
}

TEST_F(TvWallWindow, TheStateTimerTicksOnlyWhileAReadIsOwedAndADecoderIsSelected)
{
    // Counted from here, after SetUp's read, so each later figure belongs to a press in this test.
    const vela::automation::TimerTicks stateTicks(wall->GetSafeHwnd(), kTvWallStateTimer);
    ASSERT_FALSE(wall->StateRequested()) << "the read owed since creation was taken";
    ui.PumpUntil([] { return false; }, 2000, 20);
    EXPECT_EQ(stateTicks.Count(), 0) << "no read owed, no ticks";

    // A window chosen in the decoder's box is read at the next tick; then the timer rests.
    Press(320 + 150, 75 + 10);
    EXPECT_TRUE(wall->StateRequested());
    ui.PumpUntil([] { return false; }, kTvWallStatePeriodMs, 10);
    EXPECT_FALSE(wall->StateRequested());
    ui.PumpUntil([] { return false; }, 2000, 20);
    EXPECT_EQ(stateTicks.Count(), 1);

    // In a box without a decoder the read waits, without ticks, until a decoder's box is chosen.
    const RECT second = CDlgTvWall::BoxRect(1);
    Press((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    ASSERT_EQ(wall->selectedBox, 1);
    ClickButton(kTvStartPlan);
    EXPECT_TRUE(wall->StateRequested());
    ui.PumpUntil([] { return false; }, 2000, 20);
    EXPECT_TRUE(wall->StateRequested());
    EXPECT_EQ(stateTicks.Count(), 1);
    // Back in the decoder's box the owed read is taken at the next tick, which brings the count
    // from 1 to 2.
    Press(320 + 150, 75 + 10);
    ui.PumpUntil([] { return false; }, kTvWallStatePeriodMs, 10);
    EXPECT_FALSE(wall->StateRequested());
    EXPECT_EQ(stateTicks.Count(), 2);
}

// Closed, the wall looks at nothing: neither the alarm mode nor the decoder's state. Shown again,
// its buttons say at once what the engine's settings, changed meanwhile, say.
TEST_F(TvWallWindow, ClosedTheWallRestsAndShownAgainItShowsTheAlarmModeAtOnce)
{
    // The mode counts as on when every record has bit 0x2. These two start without it, so the wall
    // offers Start alarm; the engine's settings are changed further down while the wall is closed.
    AlarmGlobalList globals(2);
    host.engine.SetGlobals(globals);
    wall->ApplyAlarmMode();
    ASSERT_TRUE(Visible(kTvStartAlarm));
    ClickButton(kTvClose);
    ASSERT_FALSE(wall->IsWindowVisible());

    const vela::automation::TimerTicks alarmTicks(wall->GetSafeHwnd(), kTvWallAlarmTimer);
    const vela::automation::TimerTicks stateTicks(wall->GetSafeHwnd(), kTvWallStateTimer);
    for (tagAlarmGlobal& global : globals)
        global.switchBits = 0x2;
    host.engine.SetGlobals(globals);
    // 250 seconds span two periods of the 120-second alarm timer, so a timer left running would
    // have ticked twice.
    ui.PumpUntil([] { return false; }, 250000, 1000);
    EXPECT_EQ(alarmTicks.Count(), 0);
    EXPECT_EQ(stateTicks.Count(), 0);

    wall->SetWindowPos(nullptr, 0, 0, 1024, 768, SWP_SHOWWINDOW | SWP_NOZORDER);
    // Checked before any messages are pumped: showing the window has to set the buttons itself,
    // without waiting for the alarm timer.
    EXPECT_TRUE(Visible(kTvStopAlarm));
    EXPECT_FALSE(Visible(kTvStartAlarm));
    ui.PumpUntil([] { return false; }, 120100, 1000);
    EXPECT_EQ(alarmTicks.Count(), 1) << "shown, the wall looks again every two minutes";
}

TEST_F(TvWallWindow, StartManualShowsTheTreeChannelAndTheDecoderStateTurnsTheButton)
{
    Press(320 + 150, 75 + 10);  // window 2
    ASSERT_EQ(wall->selectedWindow, 2);
    Tick();
    EXPECT_TRUE(Visible(kTvStartManual));
    const std::size_t before = DecoderMessages().size();

    SelectChannel("1003", 0);
    ClickButton(kTvStartManual);
    const std::string sent = LastDecoderMessage();
    ASSERT_EQ(DecoderMessages().size(), before + 1);
    // Window 2 goes out counted from 0, as nChn 1, and command 2 shows a channel there. The
    // address is that of the chosen channel's device, not the decoder's own 192.0.2.31.
    EXPECT_TRUE(Has(sent, R"("nChn":1,"nCmd":2)")) << sent;
    EXPECT_TRUE(Has(sent, R"("szIP":"192.0.2.21")")) << sent;
    CorvexDecoderWindow shown{};
    CorvexGetDecoderWindow(site.corvex, "1007", 1, &shown);
    EXPECT_EQ(shown.nState, 2);
    // The buttons follow the state the decoder reports, not the click, so they turn after the next
    // read.
    Tick();
    EXPECT_FALSE(Visible(kTvStartManual));
    EXPECT_TRUE(Visible(kTvStopManual));
    Shot("tvwall-manual.png");

    ClickButton(kTvStopManual);
    EXPECT_TRUE(Has(LastDecoderMessage(), R"("nChn":1,"nCmd":8)"));
    Tick();
    EXPECT_TRUE(Visible(kTvStartManual));
    EXPECT_FALSE(Visible(kTvStopManual));
}

TEST_F(TvWallWindow, StartManualNeedsAChannelOfAnOnLineDevice)
{
    const std::size_t before = DecoderMessages().size();
    // A device rather than a channel: nothing is sent, the state is read again.
    HTREEITEM device = wall->Tree().FindNodeItem(2, "1003");
    ASSERT_NE(device, nullptr);
    wall->Tree().SelectItem(device);
    // Takes any read still owed, so that a request seen after the click comes from the click.
    Tick();
    ASSERT_FALSE(wall->StateRequested());
    ClickButton(kTvStartManual);
    EXPECT_EQ(DecoderMessages().size(), before);
    EXPECT_TRUE(wall->StateRequested());

    // A channel of a device that went off line: neither.
    SelectChannel("1003", 0);
    ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1003", 0), 0);
    // The change takes time to arrive; a click made earlier could still find the device on line.
    ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return !DeviceOnline("1003"); }, 10, 2000));
    Tick();
    ASSERT_FALSE(wall->StateRequested());
    ClickButton(kTvStartManual);
    EXPECT_EQ(DecoderMessages().size(), before);
    // Unlike the click with a device selected above, one on an off-line channel doesn't ask for a
    // new state read either.
    EXPECT_FALSE(wall->StateRequested());
}

TEST_F(TvWallWindow, ALayoutChoiceReachesTheAdministrationLibraryAndTheDecoder)
{
    Press(320 + 150, 75 + 150);  // window 4 of 4
    ASSERT_EQ(wall->selectedWindow, 4);
    ClickButton(kTvFirstSplit + 2);  // 9 windows: window 4 stays
    ASSERT_FALSE(host.layouts.empty());
    EXPECT_EQ(host.layouts.back().decoderId, "1007");
    EXPECT_EQ(host.layouts.back().windows, 9);
    EXPECT_EQ(wall->decoderWindows[0], 9);
    EXPECT_EQ(wall->selectedWindow, 4);
    EXPECT_TRUE(wall->layoutChanged);
    ClickButton(kTvFirstSplit + 0);  // 1 window: window 4 is gone
    EXPECT_EQ(wall->selectedWindow, 1);
    ClickButton(kTvFirstSplit + 3);
    wall->RequestState();
    Tick();
    EXPECT_EQ(wall->decoderWindows[0], 16) << "the decoder reports the layout it was given";

    // A layout changed on the decoder itself comes back with the next state read.
    wall->selectedWindow = 12;
    setvane::NotifyDecoderLayout("1007", 9);
    wall->RequestState();
    Tick();
    EXPECT_EQ(wall->decoderWindows[0], 9);
    EXPECT_EQ(wall->selectedWindow, 1);

    // Closing hands the changed layouts to the administration library.
    host.layouts.clear();
    ClickButton(kTvClose);
    ASSERT_FALSE(host.layouts.empty());
    EXPECT_EQ(host.layouts.back().decoderId, "");
    EXPECT_FALSE(wall->layoutChanged);
    EXPECT_FALSE(wall->IsWindowVisible());
}

TEST_F(TvWallWindow, AnAssignedPlanRunsPausesAndResumes)
{
    // Double-clicking the box opens the assignment dialog; the plan goes right and is saved.
    bool shown = false;
    // Set up before the double click, because the dialog is worked while it is open; the flag
    // tells afterwards that the handler ran at all.
    ui.WhenWindowOpens(L"Plan select", [&](HWND dialog) {
        shown = true;
        EXPECT_EQ(vela::automation::ListCellText(ui.Control(dialog, IDC_NVD_PLAN_LIST), 0, 1), L"Day and night");
        EXPECT_TRUE(vela::automation::ClickListCell(ui, ui.Control(dialog, IDC_NVD_PLAN_LIST), 0, 1));
        ui.Click(ui.Control(dialog, IDC_NVD_ADD));
        ui.Pump();
        EXPECT_EQ(vela::automation::ListCellText(ui.Control(dialog, IDC_NVD_ASSIGNED_LIST), 0, 2), L"Day and night");
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR"))
            ui.Screenshot(dialog, std::string(folder) + "/tvwall-plan-select.png");
        ui.Click(ui.Control(dialog, IDOK));
    });
    ui.DoubleClick(Screen(320 + 100, 75 + 100));
    ASSERT_TRUE(ui.PumpUntil([&] { return shown; }, 1000));
    ui.Pump();
    const std::string file = PlanFile();
    EXPECT_TRUE(Has(file, R"(name="Day and night")")) << file;
    EXPECT_TRUE(Has(file, R"(<Tasks count="2">)")) << file;

    ClickButton(kTvStartPlan);
    const std::string task = LastDecoderMessage();
    EXPECT_TRUE(Has(task, R"("SubType":"task")")) << task;
    EXPECT_TRUE(Has(task, R"("nTaskNum":2)")) << task;
    Tick();
    EXPECT_TRUE(Visible(kTvPausePlan));
    EXPECT_FALSE(Visible(kTvStartPlan));
    EXPECT_TRUE(wall->Button(kTvStopPlan).IsWindowEnabled());

    // Commands 4, 5 and 6 pause, resume and stop the plan. A tick comes before each look at the
    // buttons, since they change with the state the decoder reports.
    ClickButton(kTvPausePlan);
    EXPECT_TRUE(Has(LastDecoderMessage(), R"("nCmd":4)"));
    Tick();
    EXPECT_TRUE(Visible(kTvStartPlan));
    ClickButton(kTvStartPlan);
    EXPECT_TRUE(Has(LastDecoderMessage(), R"("nCmd":5)")) << "a paused plan is resumed, not sent again";
    Tick();
    EXPECT_TRUE(Visible(kTvPausePlan));

    ClickButton(kTvStopPlan);
    EXPECT_TRUE(Has(LastDecoderMessage(), R"("nCmd":6)"));
    Tick();
    EXPECT_TRUE(Visible(kTvStartPlan));
    EXPECT_FALSE(wall->Button(kTvStopPlan).IsWindowEnabled());
}

TEST_F(TvWallWindow, ClosingWritesWhatTheStoreHolds)
{
    // Changes the store alone; the file on disk stays without the plan until the wall closes and
    // writes it out.
    AppendPlanEntries(host.store, "192.0.2.31", 1, host.plan, cache);
    EXPECT_FALSE(Has(PlanFile(), "Day and night"));
    ClickButton(kTvClose);
    EXPECT_TRUE(Has(PlanFile(), "Day and night"));
    // A rebuild brings the file in line with a renamed plan.
    XMLProject* project = host.plan.FindProjectById(1);
    ASSERT_NE(project, nullptr);
    std::strcpy(project->name, "Renamed");
    // The file written on closing still has the old name; the rebuild has to take the name from
    // the plan again and replace it.
    wall->RebuildDecoderPlanFiles();
    EXPECT_TRUE(Has(PlanFile(), R"(name="Renamed")"));
    EXPECT_FALSE(Has(PlanFile(), "Day and night"));
}

TEST_F(TvWallWindow, TheAlarmModeFollowsTheEnginesGlobalSettings)
{
    AlarmGlobalList globals(2);
    // One record with the switch isn't enough: the second has just bit 0x1, so the mode counts as
    // off and Start alarm is offered.
    globals[0].switchBits = 0x2;
    globals[1].switchBits = 0x1;
    host.engine.SetGlobals(globals);
    wall->ApplyAlarmMode();
    EXPECT_TRUE(Visible(kTvStartAlarm));
    EXPECT_FALSE(Visible(kTvStopAlarm));

    ClickButton(kTvStartAlarm);
    host.engine.GetGlobals(globals);
    EXPECT_EQ(globals[0].switchBits, 0x2);
    // Starting adds bit 0x2 and keeps the others: 0x1 becomes 0x3, while 0x2 above stays 0x2.
    EXPECT_EQ(globals[1].switchBits, 0x3);
    EXPECT_TRUE(Visible(kTvStopAlarm));
    ui.PumpUntil([] { return false; }, 120100, 1000);
    EXPECT_TRUE(Visible(kTvStopAlarm)) << "the 120-second tick agrees";

    // The third record comes in without the wall being told, so the buttons turn at the next timer
    // tick, up to 120 seconds later.
    globals.push_back(tagAlarmGlobal{});
    host.engine.SetGlobals(globals);
    ui.PumpUntil([] { return false; }, 120100, 1000);
    EXPECT_TRUE(Visible(kTvStartAlarm)) << "a record without the switch turns the buttons back";

    ClickButton(kTvStartAlarm);
    EXPECT_TRUE(Visible(kTvStopAlarm));
    ClickButton(kTvStopAlarm);
    EXPECT_TRUE(Visible(kTvStartAlarm));
    host.engine.GetGlobals(globals);
    for (const tagAlarmGlobal& global : globals)
        EXPECT_EQ(global.switchBits & 0x2, 0);

    ClickButton(kTvTask);
    ClickButton(kTvPlan);
    ClickButton(kTvAlarmConfig);
    EXPECT_EQ(host.taskEditors + host.planEditors + host.alarmRelates, 3);
}

// Runs the tree's commands without the wall window, straight against the store, the plan file and
// the simulated decoder. The rows share one file and run in order, so a row may depend on what an
// earlier one wrote.
TEST_F(TvWallSite, TheDeviceTreesDecoderCommandsSendTheirMessages)
{
    CFLDevice* decoder = cache.FindDevice("1007");
    ASSERT_NE(decoder, nullptr);
    const std::string path = host.ProgramFolder() + "192.0.2.31_vmsplan.vVms";
    // The file starts as a bare skeleton while the plan is in the store, so a plan found in the
    // file later must have been written by a command.
    ASSERT_TRUE(WriteVmsSkeleton(path));
    AppendPlanEntries(host.store, "192.0.2.31", 1, host.plan, cache);
    struct Case {
        UINT command;
        int channel;
        const char* expected;  // a piece of the message
    };
    // A channel of -1 stands for a command on the decoder as a whole and goes out as nChn 0.
    // Single window sends window index 0 and so split code 0; multi window sends index 3, which
    // gives split code 2. The two manual stops carry the decoder's own address and login, while
    // the layout commands leave them empty.
    const Case cases[] = {
        {ID_TREE_STOP_PLAN, -1, R"("nChn":0,"nCmd":6,"nSplitType":0})"},
        {ID_TREE_START_PLAN, -1, R"("SubType":"task"},"nCmd":0,"nInterval":10)"},
        {ID_TREE_STOP_ALL_MANUAL, -1,
         R"("szIP":"192.0.2.31","szPasswd":"dec-wall","szUser":"admin"},"nChn":0,"nCmd":9)"},
        {ID_TREE_STOP_CHANNEL, 3,
         R"("nWindowIndex":3,"szIP":"192.0.2.31","szPasswd":"dec-wall","szUser":"admin"},"nChn":3,"nCmd":8)"},
        {ID_TREE_SINGLE_WINDOW, 2,
         R"("nChannel":2,"nElapseTime":0,"nPort":0,"nProtocol":0,"nWindowIndex":0,"szIP":"","szPasswd":"","szUser":""},"nChn":2,"nCmd":0,"nSplitType":0})"},
        {ID_TREE_MULTI_WINDOW, -1,
         R"("nWindowIndex":3,"szIP":"","szPasswd":"","szUser":""},"nChn":0,"nCmd":0,"nSplitType":2})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(RunDecoderMenuCommand(site.corvex, host.store, path, c.command, *decoder, c.channel), 0);
        const std::string sent = LastDecoderMessage();
        EXPECT_NE(sent.find(c.expected), std::string::npos) << sent;
    }
    // "Stop plan" wrote the store's plan into the file first, so "Start plan" sent it.
    EXPECT_NE(VmsTestFolder::Read(path).find("Day and night"), std::string::npos);
    CFLDevice* camera = cache.FindDevice("1003");
    ASSERT_NE(camera, nullptr);
    const std::size_t before = DecoderMessages().size();
    // A device that isn't a decoder is refused with -1, and no message goes out.
    EXPECT_EQ(RunDecoderMenuCommand(site.corvex, host.store, path, ID_TREE_STOP_PLAN, *camera, -1), -1);
    EXPECT_EQ(DecoderMessages().size(), before);
}

// Monitoring tasks and plans run from the bottom toolbar on the simulated site: the shipped
// demonstration plan, the task runner of the context and the main grid, on the virtual clock.

#include "BottomToolDlg.h"
#include "ContextTaskRunner.h"
#include "CoreContext.h"
#include "EventDispatch.h"
#include "ManageDlg.h"
#include "windows/LoginDlg.h"
#include "ModulePath.h"
#include "TaskEditors.h"
#include "live/SelectTaskDlg.h"
#include "VelaVideoMonitorApp.h"

#include "automation/Automation.h"
#include "live/MonitorDlg.h"
#include "corvex/CorvexSimulator.h"
#include "video/VideoSurface.h"
#include "model/XMLMonitorScheme.h"
#include "res/StartupResources.h"
#include "setvane/AdminStore.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "users/LocalConfig.h"
#include "win/Time.h"
#include "platform/panelux/tests/RegisterGridControl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 14 November 2023 in UTC.
constexpr std::int64_t kMidnight = 1699920000000LL;
constexpr std::int64_t kMinute = 60000;

class RunOnSite : public ::testing::Test {
protected:
    // siteExtra: more of the site's settings file, after its [Site] section.
    void StartAt(std::int64_t unixMs, const char* siteExtra = "")
    {
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(unixMs, 5000);
        folder = fs::temp_directory_path() / ("toolrun-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* name : {"Site.xml", "Users.xml"})
            fs::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name);
        std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nFrameRate=10\nLoginDelay=100\nConnectDelay=200\n"
                                                << siteExtra;

        context = std::make_unique<CCoreContext>();
        ASSERT_NE(context->Corvex(), nullptr);
        context->Corvex()->SetEventCallback(&RunOnSite::OnEvent, this);
        context->Corvex()->SetAdminDataPath(folder.string().c_str());
        setvane::AdminStore store;
        store.Load(folder.string());
        std::vector<const setvane::DeviceInfo*> devices = store.DevicesOf(*store.FindUser("admin"));
        for (std::size_t i = 0; i < devices.size(); ++i) {
            AdminDeviceRecord record;
            setvane::FillDeviceRecord(*devices[i], record);
            context->Corvex()->SetDeviceEntry(reinterpret_cast<const BYTE*>(&record) + 4504, static_cast<int>(i),
                                              static_cast<int>(devices.size()) - 1, 0, 0);
        }
        LogicCommand login{};
        login.code = 101;
        std::memcpy(login.secondText, "admin", 5);
        std::memcpy(login.secondText + 6, "admin", 5);
        context->Corvex()->PostCommand(&login);
        ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return Count(103) > 0 && Count(403) >= 3; }, 10, 5000));
        context->OrganizationCache().Rebuild();
        ASSERT_TRUE(StartContextTaskRunner(*context));

        // The demonstration's plan of the administrator.
        ASSERT_EQ(app.userPlan.LoadFile((std::string(VELA_SOURCE_DIR) + "/dist/127.0.0.1_admin.vplan").c_str()), 0);
        app.planLoaded = 1;
        initialDeviceListDone = 1;

        RegisterStartupResources();
        RegisterGridControl();
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, [](const CString& key) { return key; }});
        ui.AnswerMessageBoxes(IDOK);
        settings.maxScreen = L"100";
        host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                               nullptr);
        dialog = std::make_unique<CManageDlg>(*context);
        dialog->settings = &settings;
        ASSERT_TRUE(dialog->Create(IDD_MANAGE_DLG, CWnd::FromHandle(host)));
        dialog->MoveWindow(0, 0, 1024, 768);
        dialog->ShowWindow(SW_SHOW);
        ui.Pump();
        toolbar = dialog->bottomTool.get();
        ASSERT_NE(toolbar, nullptr);
    }

    void TearDown() override
    {
        if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr)
            dialog->DestroyWindow();
        dialog.reset();
        if (host != nullptr)
            DestroyWindow(host);
        initialDeviceListDone = 0;
        InstallSkinServices(SkinServices{});
        // The runner's thread sleeps on the clock: it ends on the real one.
        PlatformClock::SetReal();
        if (context != nullptr)
            StopContextTaskRunner(*context);
        context.reset();
        fs::remove_all(folder);
    }

    static int OnEvent(LogicCommand* record, void* user)
    {
        auto* self = static_cast<RunOnSite*>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->events.push_back(*record);
        return 0;
    }
    int Count(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](const LogicCommand& e) { return e.code == code; }));
    }

    // The steps the runner holds for a pane, in switch order.
    // The runner takes queued steps in on its next pass.
    void LetRunnerPass()
    {
        PlatformClock::AdvanceUntil([&] { return context->GetTaskRunner()->QueuedRequests() == 0; }, 5, 5000);
        PlatformClock::Advance(10);
        PlatformClock::Settle();
    }
    std::vector<tagTaskStep> StepsOfPane(int pane)
    {
        LetRunnerPass();
        const int window = static_cast<int>(dialog->grid.GetWindowHandle(pane));
        std::vector<tagTaskStep> found;
        for (const tagTaskStep& step : context->GetTaskRunner()->StepsSnapshot())
            if (step.windowHandle == window)
                found.push_back(step);
        std::sort(found.begin(), found.end(),
                  [](const tagTaskStep& a, const tagTaskStep& b) { return a.switchTime < b.switchTime; });
        return found;
    }
    int PanesWithSteps()
    {
        LetRunnerPass();
        std::vector<int> windows;
        for (const tagTaskStep& step : context->GetTaskRunner()->StepsSnapshot())
            if (std::find(windows.begin(), windows.end(), step.windowHandle) == windows.end())
                windows.push_back(step.windowHandle);
        return static_cast<int>(windows.size());
    }
    // The command of the run menu's item with that text, after a rebuild.
    UINT MenuCommand(const std::wstring& text)
    {
        toolbar->RebuildRunMenus();
        CMenu* popup = toolbar->runMenu.GetSubMenu(0);
        for (int i = 0; popup != nullptr && i < popup->GetMenuItemCount(); ++i) {
            CString item;
            popup->GetMenuString(static_cast<UINT>(i), item, MF_BYPOSITION);
            if (std::wstring(item.GetString()) == text)
                return popup->GetMenuItemID(i);
        }
        return 0;
    }
    void Choose(UINT command)
    {
        ASSERT_NE(command, 0u);
        toolbar->SendMessage(WM_COMMAND, command, 0);
        ui.Pump();
    }
    void RunClock(std::int64_t ms)
    {
        PlatformClock::Advance(static_cast<ULONGLONG>(ms));
        ui.Pump();
    }

    fs::path folder;
    std::unique_ptr<CCoreContext> context;
    CVelaVideoMonitorApp app;
    LocalSettings settings;
    std::unique_ptr<CManageDlg> dialog;
    CBottomToolDlg* toolbar = nullptr;
    HWND host = nullptr;
    vela::automation::Session ui;
    std::mutex lock;
    std::vector<LogicCommand> events;  // guarded by lock
};

TEST_F(RunOnSite, TheRunMenuListsTheShippedTasksAndPlanAndATaskCyclesItsPanes)
{
    StartAt(kMidnight + 10 * 60 * kMinute);
    // The menu opened from the main dialog's own button, as the normal layout offers it.
    std::vector<std::wstring> items;
    const int watcher = ui.WhenWindowOpens(L"", [&](HWND popup) {
        if (popup != ui.OpenPopupMenu())
            return;
        CMenu* menu = toolbar->runMenu.GetSubMenu(0);
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            items.push_back(text.GetString());
        }
        ui.ChooseMenuItem(L"1 Car park and gate");
    });
    dialog->SendMessage(WM_COMMAND, 1047, 0);
    ui.Pump();
    ui.RemoveWatcher(watcher);
    const std::vector<std::wstring> expected = {L"Task",
                                                L"Plan",
                                                L"Pause",
                                                L"CImport",
                                                L"CExport",
                                                L"",
                                                L"1 Car park and gate",
                                                L"2 Warehouse aisles",
                                                L"",
                                                L"1 Day and night"};
    EXPECT_EQ(items, expected);

    EXPECT_EQ(toolbar->directTaskName, L"Car park and gate");
    EXPECT_EQ(toolbar->idle, 0);
    EXPECT_EQ(dialog->GetWindowCount(), 4);
    EXPECT_EQ(PanesWithSteps(), 4);
    const std::vector<tagTaskStep> first = StepsOfPane(0);
    ASSERT_EQ(first.size(), 2u);
    for (const tagTaskStep& step : first) {
        EXPECT_EQ(step.kind, TASK_STEP_CYCLE);
        EXPECT_EQ(step.source, TASK_SOURCE_TASK);
        EXPECT_EQ(step.cycleLength, 20000u);
        EXPECT_EQ(step.dwell, 10000);
        EXPECT_EQ(step.channel, 0);
    }
    std::vector<std::string> devices = {first[0].deviceId, first[1].deviceId};
    std::sort(devices.begin(), devices.end());
    EXPECT_EQ(devices, (std::vector<std::string>{"1003", "1005"})) << "the car park and the gate in the first pane";
    // On the clock the pane switches from the car park to the gate and back.
    auto shown = [&] {
        for (const tagTaskStep& step : StepsOfPane(0))
            if (step.active)
                return std::string(step.deviceId);
        return std::string();
    };
    RunClock(1000);
    const std::string before = shown();
    RunClock(10000);
    const std::string after = shown();
    EXPECT_NE(before, after);
    EXPECT_FALSE(before.empty());

    // The checked item stops it again.
    CMenu* menu = toolbar->runMenu.GetSubMenu(0);
    toolbar->RebuildRunMenus();
    EXPECT_EQ(menu->GetMenuState(ID_RUN_FIRST_TASK, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    Choose(ID_RUN_FIRST_TASK);
    EXPECT_EQ(toolbar->idle, 1);
    EXPECT_TRUE(toolbar->directTaskName.IsEmpty());
    EXPECT_EQ(PanesWithSteps(), 0);
}

// A pane whose camera cannot be opened shows no picture until it switches on: the camera it
// switches to next is opened ahead, and that picture must not run under the camera in failure.
// The task swaps the dock camera with the west car park's, which is off line, in panes 2 and 4.
TEST_F(RunOnSite, ACameraOpenedAheadDrawsNothingUntilItsPaneSwitchesToIt)
{
    StartAt(kMidnight + 10 * 60 * kMinute, "[Device 1006]\nOnline=0\n");
    Choose(MenuCommand(L"1 Car park and gate"));
    ASSERT_EQ(PanesWithSteps(), 4);
    const int panes[] = {1, 3};
    auto shownDevice = [&](int pane) {
        const int window = static_cast<int>(dialog->grid.GetWindowHandle(pane));
        for (const tagTaskStep& step : context->GetTaskRunner()->StepsSnapshot())
            if (step.windowHandle == window && step.active != 0)
                return std::string(step.deviceId);
        return std::string();
    };
    auto frames = [&](int pane) {
        std::uint64_t sequence = 0;
        ReadVideoFrame(WindowFromId(static_cast<int>(dialog->grid.GetWindowHandle(pane))),
                       [&](const VideoFrame& frame) { sequence = frame.sequence; });
        return sequence;
    };
    // Two whole cycles in half seconds; a half second right after a switch is left out, while the
    // runner closes and opens.
    struct Look {
        std::string device;
        std::uint64_t frames = 0;
    };
    Look last[2];
    int offLineLooks = 0;
    int liveLooks = 0;
    for (int i = 0; i < 80; ++i) {
        // The runner marks a step shown a tick before it closes the camera the pane played: a look
        // in between would take that camera's last frame for one drawn under the new step.
        LetRunnerPass();
        Look now[2];
        for (int p = 0; p < 2; ++p)
            now[p] = Look{shownDevice(panes[p]), frames(panes[p])};
        for (int p = 0; p < 2; ++p) {
            if (i == 0 || now[p].device != last[p].device)
                continue;
            const bool drew = now[p].frames != last[p].frames;
            SCOPED_TRACE(testing::Message() << "pane " << panes[p] + 1 << " at " << i * 500 << " ms");
            if (now[p].device == "1006") {
                ++offLineLooks;
                EXPECT_FALSE(drew) << "a picture runs under the off-line camera";
            } else if (now[p].device == "1004") {
                ++liveLooks;
                EXPECT_TRUE(drew) << "the dock camera plays";
            }
        }
        std::copy(std::begin(now), std::end(now), std::begin(last));
        PlatformClock::RunFor(500, 10);
        ui.Pump();
    }
    EXPECT_GT(offLineLooks, 20);
    EXPECT_GT(liveLooks, 20);
}

// While a pane's next camera is opened ahead of its switch, the pane still shows the camera of
// its shown step: the captions the program takes again from the site's streams (an organisation
// refresh) name that camera, not the one waiting.
TEST_F(RunOnSite, CaptionsTakenAgainWhileTheNextCamerasAreOpenedAheadNameTheShownOnes)
{
    StartAt(kMidnight + 10 * 60 * kMinute);
    Choose(MenuCommand(L"1 Car park and gate"));
    ASSERT_EQ(PanesWithSteps(), 4);
    // Well inside the five seconds before the first switch.
    PlatformClock::RunFor(7000, 10);
    ui.Pump();
    LogicCommand refresh = MakeLogicCommand(103);
    refresh.value = 2;
    DispatchLogicEvent(refresh);
    ui.Pump();
    const std::map<std::string, CString> names = {
        {"1003", L"Gate camera"}, {"1004", L"Dock camera"}, {"1005", L"Car park east"}, {"1006", L"Car park west"}};
    for (int pane = 0; pane < 4; ++pane) {
        std::string shown;
        for (const tagTaskStep& step : StepsOfPane(pane))
            if (step.active != 0)
                shown = step.deviceId;
        ASSERT_EQ(names.count(shown), 1u) << "pane " << pane + 1;
        wchar_t caption[128] = {};
        GetWindowTextW(WindowFromId(static_cast<int>(dialog->grid.GetWindowHandle(pane))), caption, 128);
        EXPECT_EQ(std::wstring(caption), PaneCaption(pane, names.at(shown)).GetString()) << "pane " << pane + 1;
    }
}

TEST_F(RunOnSite, ThePlanShowsTheTaskOfItsScheduleAroundEightAndTwenty)
{
    StartAt(kMidnight + (7 * 60 + 59) * kMinute);
    Choose(MenuCommand(L"1 Day and night"));
    EXPECT_EQ(toolbar->runningPlanName, L"Day and night");
    EXPECT_TRUE(toolbar->onScreenTaskName.IsEmpty()) << "the first task comes with the first tick";
    const struct {
        std::int64_t advance;
        const wchar_t* task;
        int panes;
    } steps[] = {
        {1000, L"Warehouse aisles", 9},                      // 07:59: the period that began at 20:00
        {kMinute, L"Car park and gate", 4},                  // 08:00
        {(12 * 60 - 1) * kMinute, L"Car park and gate", 4},  // 19:59
        {kMinute, L"Warehouse aisles", 9},                   // 20:00
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.advance);
        RunClock(s.advance);
        EXPECT_EQ(toolbar->onScreenTaskName, s.task);
        EXPECT_EQ(dialog->GetWindowCount(), s.panes);
        EXPECT_EQ(PanesWithSteps(), s.panes);
    }
    // From the history the running plan goes on; from the menu it stops.
    toolbar->RunTaskOrPlan(1, 1, L"Day and night");
    EXPECT_EQ(toolbar->runningPlanName, L"Day and night");
    Choose(MenuCommand(L"1 Day and night"));
    EXPECT_TRUE(toolbar->runningPlanName.IsEmpty());
    EXPECT_EQ(toolbar->idle, 1);
    RunClock(5000);
    EXPECT_TRUE(toolbar->onScreenTaskName.IsEmpty()) << "the schedule timer is off";
}

TEST_F(RunOnSite, TheLayoutLimitAndMissingChannelsShapeTheSteps)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    XMLTask* big = app.userPlan.AddTask("Sixteen", 16);
    ASSERT_NE(big, nullptr);
    big->SetWindowCount(16);
    for (int w = 0; w < 16; ++w)
        big->windows[w]->AddChannel(100200 + static_cast<std::uint32_t>(w), 1, 5, 0, 0);
    // A channel that no longer exists adds nothing to the pane's cycle.
    big->windows[0]->AddChannel(999999, 1, 30, 0, 0);
    big->windows[0]->AddChannel(100300, 1, 7, 3, 0);
    settings.maxScreen = L"9";
    Choose(MenuCommand(L"3 Sixteen"));
    EXPECT_EQ(dialog->GetWindowCount(), 9);
    EXPECT_EQ(PanesWithSteps(), 9);
    const std::vector<tagTaskStep> first = StepsOfPane(0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].cycleLength, 12000u);
    const tagTaskStep& gate = std::string(first[0].deviceId) == "1003" ? first[0] : first[1];
    EXPECT_STREQ(gate.deviceId, "1003");
    EXPECT_EQ(gate.preset, 3);
    EXPECT_EQ(gate.dwell, 7000);
}

TEST_F(RunOnSite, HoldsPauseUntilEveryHolderHasLetGo)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    Choose(MenuCommand(L"2 Warehouse aisles"));
    TaskRunner* runner = context->GetTaskRunner();
    const struct {
        UINT message;
        bool resumedAfter;
    } ptzAndTalk[] = {
        {WM_TASK_HOLD_PTZ, false}, {WM_TALK_STARTED, false}, {WM_TASK_RELEASE_PTZ, false}, {WM_TALK_STOPPED, true}};
    for (const auto& s : ptzAndTalk) {
        SCOPED_TRACE(s.message);
        EXPECT_EQ(toolbar->SendMessage(s.message, 0, 0), 1);
        EXPECT_EQ(runner->IsResumed(), s.resumedAfter);
        EXPECT_EQ(toolbar->paused, s.resumedAfter ? 0 : 1);
    }
    // The user's pause outlasts a keypad that comes and goes.
    Choose(ID_RUN_PAUSE);
    EXPECT_FALSE(runner->IsResumed());
    CMenu* menu = toolbar->runMenu.GetSubMenu(0);
    CString text;
    menu->GetMenuString(2, text, MF_BYPOSITION);
    EXPECT_EQ(text, L"Resume");
    toolbar->SendMessage(WM_TASK_HOLD_REMOTE, 0, 0);
    toolbar->SendMessage(WM_TASK_RELEASE_REMOTE, 0, 0);
    EXPECT_FALSE(runner->IsResumed());
    Choose(ID_RUN_PAUSE);
    EXPECT_TRUE(runner->IsResumed());
    EXPECT_EQ(toolbar->pauseHold, 0);
}

// A hold pauses the task through the runner, whose pause and resume rebuild the run menu.
TEST_F(RunOnSite, AHoldAndItsReleaseShowInTheRunMenu)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    Choose(MenuCommand(L"2 Warehouse aisles"));
    auto pauseItem = [&] {
        CString text;
        toolbar->runMenu.GetSubMenu(0)->GetMenuString(2, text, MF_BYPOSITION);
        return std::wstring(text.GetString());
    };
    ASSERT_EQ(pauseItem(), L"Pause");
    toolbar->SendMessage(WM_TASK_HOLD_PTZ, 0, 0);
    EXPECT_EQ(pauseItem(), L"Resume");
    toolbar->SendMessage(WM_TASK_RELEASE_PTZ, 0, 0);
    EXPECT_EQ(pauseItem(), L"Pause");
}

TEST_F(RunOnSite, ATaskChosenBeforeTheMenuWasEverBuiltStarts)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    ASSERT_TRUE(toolbar->taskNames.empty());
    toolbar->OnRunTask(ID_RUN_FIRST_TASK + 1);
    EXPECT_EQ(toolbar->directTaskName, L"Warehouse aisles");
}

TEST_F(RunOnSite, TheControlKeyboardStartsPausesAndStopsATask)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    toolbar->ControlTask(1, 2);  // pausing a task that does not run does nothing
    EXPECT_EQ(toolbar->idle, 1);
    toolbar->ControlTask(0, 2);
    EXPECT_EQ(toolbar->directTaskName, L"Warehouse aisles");
    EXPECT_EQ(PanesWithSteps(), 9);
    toolbar->ControlTask(1, 2);
    EXPECT_EQ(toolbar->paused, 1);
    toolbar->ControlTask(1, 2);
    EXPECT_EQ(toolbar->paused, 0);
    toolbar->ControlTask(2, 2);
    EXPECT_EQ(toolbar->idle, 1);
    EXPECT_EQ(PanesWithSteps(), 0);
    toolbar->ControlTask(0, 77);  // no such task
    EXPECT_EQ(toolbar->idle, 1);
}

TEST_F(RunOnSite, ATaskWithIdZeroDoesNotHideTheTasksAfterIt)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    app.userPlan.FindTaskById(1)->id = 0;
    toolbar->RebuildRunMenus();
    ASSERT_EQ(toolbar->taskNames.size(), 1u);
    EXPECT_EQ(toolbar->taskNames[0], L"Warehouse aisles");
    EXPECT_NE(MenuCommand(L"2 Warehouse aisles"), 0u);
    toolbar->SendMessage(WM_COMMAND, ID_RUN_FIRST_TASK + 5, 0);  // outside the listed names
    EXPECT_EQ(toolbar->idle, 1);
}

TEST_F(RunOnSite, TheStartUpTaskOfTheLocalSettingsRunsOnceTheLoginIsComplete)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    settings.autoTaskIndex = 2;
    settings.autoTaskName = L"Warehouse aisles";
    toolbar->OnLoginCompleted();
    EXPECT_EQ(toolbar->directTaskName, L"Warehouse aisles");
    EXPECT_EQ(dialog->GetWindowCount(), 9);
    EXPECT_EQ(PanesWithSteps(), 9);
    toolbar->StopRunning();
    // A name that does not match its id starts nothing.
    settings.autoTaskName = L"Car park and gate";
    toolbar->OnLoginCompleted();
    EXPECT_EQ(toolbar->idle, 1);
}

// The start-up task opens its cameras a moment after the login: a camera whose device is not
// reachable yet fails and shows nothing; once the device comes on line the pane shows it, within
// the same dwell, not at its next switch. The west car park's camera shares panes 2 and 4 with
// the dock camera in steps of 10 s.
TEST_F(RunOnSite, TheStartUpTaskShowsACameraOnceItsDeviceComesOnLine)
{
    StartAt(kMidnight + 10 * 60 * kMinute, "[Device 1006]\nOnline=0\n");
    // The open results and the on-line notices reach the program as the event window hands them on.
    std::size_t handed = 0;
    auto run = [&](std::int64_t ms) {
        for (std::int64_t done = 0; done < ms; done += 10) {
            PlatformClock::RunFor(10, 5);
            std::vector<LogicCommand> fresh;
            {
                std::lock_guard<std::mutex> guard(lock);
                fresh.assign(events.begin() + static_cast<std::ptrdiff_t>(handed), events.end());
                handed = events.size();
            }
            for (LogicCommand& record : fresh)
                if (record.code == 201 || record.code == 202 || record.code == 403)
                    DispatchLogicEvent(record);
            ui.Pump();
        }
    };
    auto shownStep = [&](int pane) {
        const int window = static_cast<int>(dialog->grid.GetWindowHandle(pane));
        for (const tagTaskStep& step : context->GetTaskRunner()->StepsSnapshot())
            if (step.windowHandle == window && step.active != 0)
                return step;
        return tagTaskStep{};
    };
    auto frames = [&](int pane) {
        std::uint64_t sequence = 0;
        ReadVideoFrame(WindowFromId(static_cast<int>(dialog->grid.GetWindowHandle(pane))),
                       [&](const VideoFrame& frame) { sequence = frame.sequence; });
        return sequence;
    };
    auto plays = [&](int pane) {
        const std::uint64_t before = frames(pane);
        run(500);
        return frames(pane) != before;
    };

    settings.autoTaskIndex = 1;
    settings.autoTaskName = L"Car park and gate";
    toolbar->OnLoginCompleted();
    ASSERT_EQ(toolbar->directTaskName, L"Car park and gate");
    run(1000);
    int pane = -1;
    for (int candidate : {1, 3})
        if (std::string(shownStep(candidate).deviceId) == "1006")
            pane = candidate;
    ASSERT_NE(pane, -1) << "one of the two panes starts on the west car park";
    std::uint32_t switchedAt = shownStep(pane).switchTime;
    EXPECT_FALSE(plays(pane)) << "the camera is not reachable yet";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(CorvexSetObjectOnline(context->Corvex(), "Device", "1006", 1), 0);
        run(1000);
        EXPECT_TRUE(plays(pane)) << "the pane shows the camera once its device is on line";
        EXPECT_EQ(std::string(shownStep(pane).deviceId), "1006");
        EXPECT_EQ(shownStep(pane).switchTime, switchedAt) << "within the same dwell";
        if (round == 2)
            break;
        // Off line again, the camera fails at the pane's next turn and comes back the same way.
        ASSERT_EQ(CorvexSetObjectOnline(context->Corvex(), "Device", "1006", 0), 0);
        auto itsNextTurn = [&] {
            const tagTaskStep step = shownStep(pane);
            return std::string(step.deviceId) == "1006" && step.switchTime != switchedAt;
        };
        for (int i = 0; i < 400 && !itsNextTurn(); ++i)
            run(100);
        ASSERT_TRUE(itsNextTurn());
        switchedAt = shownStep(pane).switchTime;
        run(1000);
        EXPECT_FALSE(plays(pane));
    }
}

// With a saved monitor state chosen at login, what ran then starts again, not the start-up task.
TEST_F(RunOnSite, TheTaskOrPlanOfTheChosenMonitorStateStartsAgainAtLogin)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    settings.autoTaskIndex = 2;
    settings.autoTaskName = L"Warehouse aisles";
    CLoginDlg login;
    login.monitorState = 1;
    app.loginDlg = &login;
    PendingGridRestore& pending = PendingGridState();

    pending.Clear();
    pending.runType = 2;
    pending.runId = 1;
    pending.runName = "Day and night";
    toolbar->OnLoginCompleted();
    EXPECT_EQ(toolbar->runningPlanName, L"Day and night");
    EXPECT_TRUE(toolbar->directTaskName.IsEmpty());
    toolbar->StopRunning();

    pending.runType = 1;
    pending.runName = "Car park and gate";
    toolbar->OnLoginCompleted();
    EXPECT_EQ(toolbar->directTaskName, L"Car park and gate");
    EXPECT_EQ(dialog->GetWindowCount(), 4);
    toolbar->StopRunning();
    toolbar->directTaskName.Empty();

    // Nothing ran when the state was saved: nothing starts, the start-up task neither.
    pending.Clear();
    toolbar->OnLoginCompleted();
    EXPECT_EQ(toolbar->idle, 1);
    EXPECT_TRUE(toolbar->directTaskName.IsEmpty());
    app.loginDlg = nullptr;
}

TEST_F(RunOnSite, TheEditorsOpenFromTheMenuAndHoldWhatTheyEdit)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    CTaskEditors& editors = *dialog->taskEditors;
    Choose(ID_RUN_TASK_EDITOR);
    EXPECT_TRUE(editors.taskDlg.IsWindowVisible());
    editors.taskDlg.ShowWindow(SW_HIDE);

    editors.taskDlg.editedTaskName = L"Warehouse aisles";
    const std::size_t before = ui.MessageBoxes().size();
    Choose(MenuCommand(L"2 Warehouse aisles"));
    ASSERT_EQ(ui.MessageBoxes().size(), before + 1);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"The Task can't running!");
    EXPECT_EQ(toolbar->idle, 1);
    // A plan that runs the task open in the editor is refused too.
    Choose(MenuCommand(L"1 Day and night"));
    EXPECT_EQ(ui.MessageBoxes().back().text, L"The Plan can't running 1!");
    EXPECT_TRUE(toolbar->runningPlanName.IsEmpty());

    editors.taskDlg.editedTaskName.Empty();
    Choose(MenuCommand(L"1 Car park and gate"));
    EXPECT_EQ(editors.taskDlg.runningTaskName, L"Car park and gate") << "the editor refuses to change what runs";
    editors.planDlg.editedProjectName = L"Day and night";
    Choose(MenuCommand(L"1 Day and night"));
    EXPECT_EQ(ui.MessageBoxes().back().text, L"The Plan can't running!");
    EXPECT_EQ(toolbar->directTaskName, L"Car park and gate");
}

// Clicks the tick box of a row of the panel's task list at its pixel, as the operator does.
void ClickTaskTick(vela::automation::Session& ui, CMonitorDlg& panel, int row)
{
    CRect cell;
    ASSERT_TRUE(panel.taskList.GetSubItemRect(row, 1, LVIR_BOUNDS, cell));
    CPoint point((cell.left + cell.right) / 2 + 7, (cell.top + cell.bottom) / 2);
    panel.taskList.ClientToScreen(&point);
    PlatformClock::Advance(1000);  // apart from the click before: not a double click
    ui.Click(point);
    ui.Pump();
}

// The "Monitor Plans" page shows the shipped tasks and plan; a click on a tick starts a task
// through the toolbar and the ticks follow what runs. Without the right the ticks are inert, and
// the rights a login reads reach the page already shown.
TEST_F(RunOnSite, TheMonitorPanelsTicksStartAndStopTasksThroughTheToolbar)
{
    StartAt(kMidnight + 10 * 60 * kMinute);
    dialog->OnRightPage(IDC_PAGE_CHANNELS + 2);
    ui.Pump();
    auto* panel = dynamic_cast<CMonitorDlg*>(dialog->Panel(IDD_MONITOR_DIALOG));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->taskList.GetItemCount(), 2);
    EXPECT_EQ(panel->taskList.GetItemText(1, 0), L"2 Warehouse aisles");
    EXPECT_EQ(panel->planList.GetItemText(0, 0), L"1 Day and night");
    EXPECT_FALSE(::IsWindowEnabled(panel->pauseButton.GetSafeHwnd()));

    // No rights record read yet: the click only selects the row.
    ClickTaskTick(ui, *panel, 1);
    EXPECT_EQ(panel->taskList.GetItemState(1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_TRUE(toolbar->directTaskName.IsEmpty());
    EXPECT_EQ(PanesWithSteps(), 0);

    // The login reads the shipped administrator's record and applies it.
    LoadUserRights(CString(VELA_SOURCE_DIR "/dist/"), L"127.0.0.1", L"admin", settings);
    ASSERT_NE(settings.rights.flags[1], 0);
    toolbar->ApplyUserRights();
    ui.Pump();

    ClickTaskTick(ui, *panel, 1);
    EXPECT_EQ(toolbar->directTaskName, L"Warehouse aisles");
    EXPECT_GT(PanesWithSteps(), 0);
    EXPECT_TRUE(::IsWindowEnabled(panel->pauseButton.GetSafeHwnd()));
    EXPECT_EQ(panel->taskList.ToggleCheckCell(1, 1), 0) << "the running task is ticked";
    EXPECT_EQ(panel->taskList.ToggleCheckCell(0, 1), 1) << "the other is not";
    panel->RefreshLists();

    ClickTaskTick(ui, *panel, 1);
    EXPECT_TRUE(toolbar->directTaskName.IsEmpty());
    EXPECT_EQ(PanesWithSteps(), 0);
}

// Close-all, from the main dialog's button, stops what runs first: the task or plan would
// otherwise open its panes again at its next step.
TEST_F(RunOnSite, CloseAllStopsTheRunningTaskOrPlanSoNothingOpensThePanesAgain)
{
    StartAt(kMidnight + 10 * 60 * kMinute);
    static std::mutex logLock;
    static std::vector<std::string> logged;  // guarded by logLock
    SetLogCallbackFunc(
        [](void*, const char* text, void*) {
            std::lock_guard<std::mutex> guard(logLock);
            logged.emplace_back(text);
        },
        nullptr);
    const wchar_t* runs[] = {L"1 Car park and gate", L"1 Day and night"};
    for (const wchar_t* run : runs) {
        SCOPED_TRACE(CStringA(run).GetString());
        {
            std::lock_guard<std::mutex> guard(logLock);
            logged.clear();
        }
        Choose(MenuCommand(run));
        RunClock(3000);
        ASSERT_EQ(toolbar->idle, 0);
        ASSERT_GT(PanesWithSteps(), 0);
        CWnd* closeAll = dialog->ButtonWindow(IDC_CLOSE_ALL);
        ASSERT_NE(closeAll, nullptr);
        ui.Click(closeAll->GetSafeHwnd());
        ui.Pump();
        EXPECT_EQ(toolbar->idle, 1);
        for (const CString* name : {&toolbar->onScreenTaskName, &toolbar->selectedPlanName, &toolbar->directTaskName,
                                    &toolbar->runningPlanName, &toolbar->runningPlanCopy})
            EXPECT_TRUE(name->IsEmpty()) << CStringA(*name).GetString();
        // Long enough for the task's next switch and the plan's schedule check.
        RunClock(25000);
        EXPECT_EQ(PanesWithSteps(), 0);
        for (int pane = 0; pane < 4; ++pane)
            EXPECT_NE(dialog->grid.GetWindowState(dialog->grid.GetWindowHandle(pane)), 2) << "pane " << pane;
        CMenu* menu = toolbar->runMenu.GetSubMenu(0);
        for (int i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i)
            EXPECT_EQ(menu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED, 0u) << "item " << i;
        std::lock_guard<std::mutex> guard(logLock);
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& text) {
            return text.find("Stop task") != std::string::npos;
        })) << "the stop is logged";
    }
    SetLogCallbackFunc(nullptr, nullptr);
}

// Ticks the picker's boxes of the given ids (all when empty) and presses its OK.
void TickAndConfirm(vela::automation::Session& ui, CSelectTaskDlg& picker, const std::vector<int>& tasks,
                    const std::vector<int>& plans, bool all)
{
    for (auto& [id, box] : picker.taskBoxes)
        if (all || std::find(tasks.begin(), tasks.end(), id) != tasks.end())
            box->SetCheck(BST_CHECKED);
    for (auto& [id, box] : picker.planBoxes)
        if (all || std::find(plans.begin(), plans.end(), id) != plans.end())
            box->SetCheck(BST_CHECKED);
    ui.Click(GetDlgItem(picker.GetSafeHwnd(), 1212));
    ui.Pump();
}

// Every channel of every task's windows, with every value it carries.
std::vector<std::string> TaskChannels(XMLMonitorScheme& scheme)
{
    std::vector<std::string> channels;
    for (XMLTask* task = scheme.FirstTask(); task != nullptr; task = scheme.NextTask())
        for (int window = 0; window < task->windowCount && window < XML_MAX_WINDOWS; ++window) {
            if (task->windows[window] == nullptr)
                continue;
            for (const XMLChannel* channel : task->windows[window]->Channels())
                channels.push_back(std::string(task->name) + " " + std::to_string(window) + ": " +
                                   std::to_string(channel->id) + " " + std::to_string(channel->subStream) + " " +
                                   std::to_string(channel->timeSpan) + " " + std::to_string(channel->presetPos) + " " +
                                   channel->deviceId + " " + std::to_string(channel->no) + " " +
                                   std::to_string(channel->devType) + " " + channel->chlTitle);
        }
    return channels;
}

TEST_F(RunOnSite, AnExportedPlanComesBackWholeWhenEverythingIsTicked)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    app.planFolder = CString((folder.wstring() + L"/").c_str());
    const std::vector<std::string> original = TaskChannels(app.userPlan);
    ASSERT_FALSE(original.empty());
    const CString exported = CString((folder / "exported.vplan").wstring().c_str());
    ASSERT_TRUE(toolbar->ExportPlanFile(exported));
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Success to export file!");
    // The user then loses the windows of one task and the plan.
    app.userPlan.FindTask("Car park and gate")->ClearWindows();
    app.userPlan.RemoveProject("Day and night");

    ASSERT_TRUE(toolbar->ImportPlanFile(exported));
    ASSERT_NE(toolbar->selectTask, nullptr);
    EXPECT_TRUE(toolbar->selectTask->IsWindowVisible());
    TickAndConfirm(ui, *toolbar->selectTask, {}, {}, true);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Success to import file!");

    XMLTask* car = app.userPlan.FindTask("Car park and gate");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->id, 1u) << "the id is kept where the name matches";
    ASSERT_NE(car->windows[3], nullptr);
    EXPECT_EQ(car->windows[3]->Channels().Size(), 2u);
    XMLProject* plan = app.userPlan.FindProject("Day and night");
    ASSERT_NE(plan, nullptr);
    std::vector<std::uint32_t> entries;
    for (XMLITask* entry = plan->FirstITask(); entry != nullptr; entry = plan->NextITask())
        entries.push_back(entry->taskId);
    EXPECT_EQ(entries, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_NE(MenuCommand(L"1 Day and night"), 0u) << "the run menu lists the merged plan";
    EXPECT_EQ(TaskChannels(app.userPlan), original) << "every channel keeps every value it had";
}

TEST_F(RunOnSite, APlanImportedWithOnlySomeOfItsTasksKeepsOnlyTheirEntries)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    app.planFolder = CString((folder.wstring() + L"/").c_str());
    app.userPlan.RemoveProject("Day and night");
    ASSERT_TRUE(
        toolbar->ImportPlanFile(CString((std::string(VELA_SOURCE_DIR) + "/dist/127.0.0.1_admin.vplan").c_str())));
    TickAndConfirm(ui, *toolbar->selectTask, {2}, {1}, false);
    XMLProject* plan = app.userPlan.FindProject("Day and night");
    ASSERT_NE(plan, nullptr);
    std::vector<std::uint32_t> entries;
    for (XMLITask* entry = plan->FirstITask(); entry != nullptr; entry = plan->NextITask())
        entries.push_back(entry->taskId);
    EXPECT_EQ(entries, (std::vector<std::uint32_t>{2})) << "only the ticked task's entry";
}

TEST_F(RunOnSite, PlanFileRefusalsAndFailuresLeaveThePlanAsItWas)
{
    StartAt(kMidnight + 12 * 60 * kMinute);
    app.planFolder = CString((folder.wstring() + L"/").c_str());
    CTaskEditors& editors = *dialog->taskEditors;
    // The editor's check comes before the running one.
    Choose(MenuCommand(L"2 Warehouse aisles"));
    editors.planDlg.editedProjectName = L"Day and night";
    toolbar->OnImportPlanFile();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"please stop in config!");
    editors.planDlg.editedProjectName.Empty();
    toolbar->OnImportPlanFile();
    EXPECT_EQ(ui.MessageBoxes().back().text, L"please stop in!");
    Choose(MenuCommand(L"2 Warehouse aisles"));

    EXPECT_FALSE(toolbar->ExportPlanFile(CString((folder / "missing" / "x.vplan").wstring().c_str())));
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Failed to export file!");

    const struct {
        const char* contents;
        const wchar_t* message;
    } files[] = {{"not a plan", L"Failed to import file!"},
                 {"<?xml version=\"1.0\" ?>\n<MonitorScheme />\n", L"No Task and Plan to In!"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.contents);
        std::ofstream(folder / "in.vplan") << f.contents;
        EXPECT_FALSE(toolbar->ImportPlanFile(CString((folder / "in.vplan").wstring().c_str())));
        EXPECT_EQ(ui.MessageBoxes().back().text, f.message);
    }

    // A merge past a hundred tasks is refused before anything changes.
    for (int i = 0; i < 98; ++i)
        app.userPlan.AddTask(("Filler " + std::to_string(i)).c_str(), 1);
    std::ofstream(folder / "two.vplan") << "<?xml version=\"1.0\" ?>\n<MonitorScheme><Tasks idCreator=\"2\">"
                                           "<Task id=\"1\" name=\"New one\" windows=\"1\" />"
                                           "<Task id=\"2\" name=\"New two\" windows=\"1\" /></Tasks></MonitorScheme>\n";
    ASSERT_TRUE(toolbar->ImportPlanFile(CString((folder / "two.vplan").wstring().c_str())));
    TickAndConfirm(ui, *toolbar->selectTask, {}, {}, true);
    EXPECT_EQ(ui.MessageBoxes().back().text, L"Failed to import file!");
    EXPECT_EQ(app.userPlan.FindTask("New one"), nullptr);
}

}  // namespace

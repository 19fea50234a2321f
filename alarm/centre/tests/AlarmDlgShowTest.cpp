#include "AlarmCentreSite.h"

#include "corvex/CorvexSimulator.h"
#include "setvane/AdminStore.h"

#include <functional>

namespace {

class AlarmCentreShow : public AlarmCentreSite, public ::testing::WithParamInterface<int> {
protected:
    void ClickButton(UINT id)
    {
        ui.Click(ui.Control(dialog->GetSafeHwnd(), id));
        ui.Pump();
    }

    // The administrator's devices handed to the running site again, as the administration pages
    // do after an edit, without the device numbered leftOut.
    void HandOverDevicesWithout(int leftOut)
    {
        std::vector<const setvane::DeviceInfo*> devices;
        for (const setvane::DeviceInfo* device : site.store.DevicesOf(*site.store.FindUser("admin")))
            if (device->number != leftOut)
                devices.push_back(device);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            AdminDeviceRecord record;
            setvane::FillDeviceRecord(*devices[i], record);
            site.corvex->SetDeviceEntry(&record.login, static_cast<int>(i), static_cast<int>(devices.size()) - 1, 1, 0);
        }
        Dispatch();
    }

    // An engine command as the program's windows post it, run and its reports dispatched.
    void EngineCommand(int command, int a, int b)
    {
        engine.PostCommand(command, a, b);
        RunEngine();
        Dispatch();
    }

    bool Listed(const char* id, int kind, int channel = -1) { return Entry(id, kind, channel) != nullptr; }
};

// The window is made again only from what changed since it was last shown; whatever changed while
// it was hidden (or closed) shows when it is shown again: the organisation, the arming and the
// states of the sources, the tasks and plans of the task views, the view and the order. One case
// a run, each on a site of its own.
constexpr int kCases = 10;

TEST_P(AlarmCentreShow, WhatChangedWhileHiddenShowsAtTheNextShow)
{
    struct Case {
        const char* change;
        std::function<void()> view;    // the operator's view, set while the window is shown
        std::function<void()> hidden;  // the change, made while the window is hidden
        bool close;                    // closed (the view reset) rather than hidden
        std::function<void()> expect;
    };
    const tagAlarmTask* demoTask = nullptr;
    AlarmTaskMap tasks;
    engine.GetTasks(tasks);
    ASSERT_EQ(tasks.count(1), 1u);
    demoTask = &tasks.at(1);

    const Case cases[] = {
        {"a device taken off the site", [] {}, [&] { HandOverDevicesWithout(1006); }, false,
         [&] {
             EXPECT_FALSE(Listed("1006", DEVINFO_IPC));
             EXPECT_EQ(TreeItem(L"Car park west"), nullptr);
             EXPECT_TRUE(Listed("1003", DEVINFO_IPC));
         }},
        {"a device given back to the site", [&] { HandOverDevicesWithout(1006); }, [&] { HandOverDevicesWithout(0); },
         false,
         [&] {
             EXPECT_TRUE(Listed("1006", DEVINFO_IPC));
             EXPECT_NE(TreeItem(L"Car park west"), nullptr);
         }},
        {"the task that arms the gate camera stopped", [] {}, [&] { EngineCommand(ALARM_CMD_TASK_RUNNING, 1, 0); },
         false,
         [&] {
             const tagDeviceInfoList* gate = Entry("1003", DEVINFO_IPC);
             ASSERT_NE(gate, nullptr);
             EXPECT_EQ(CellImage(gate->row, 2), 7) << "motion disarmed";
         }},
        {"a camera gone off line", [] {},
         [&] {
             ASSERT_EQ(CorvexSetObjectOnline(site.corvex, "Device", "1006", 0), 0);
             Dispatch();
         },
         false,
         [&] {
             const tagDeviceInfoList* west = Entry("1006", DEVINFO_IPC);
             ASSERT_NE(west, nullptr);
             EXPECT_EQ(CellImage(west->row, 0), 15);
         }},
        {"the armed-only view, the task stopped", [&] { ClickButton(5676); },
         [&] { EngineCommand(ALARM_CMD_TASK_RUNNING, 1, 0); }, false,
         [&] {
             EXPECT_EQ(dialog->panelMode, 1);
             EXPECT_FALSE(Listed("1003", DEVINFO_IPC));
             EXPECT_EQ(TreeItem(L"Gate camera"), nullptr);
         }},
        {"the armed-only view, the task started again",
         [&] {
             EngineCommand(ALARM_CMD_TASK_RUNNING, 1, 0);
             ClickButton(5676);
         },
         [&] { EngineCommand(ALARM_CMD_TASK_RUNNING, 1, 1); }, false,
         [&] {
             EXPECT_TRUE(Listed("1003", DEVINFO_IPC));
             EXPECT_NE(TreeItem(L"Gate camera"), nullptr);
         }},
        {"the task view, the task no longer shown",
         [&] {
             ClickButton(1201);
             EXPECT_TRUE(Listed("1002", DEVINFO_CHANNEL, 3)) << "the task's aisle camera";
         },
         [&] { EngineCommand(ALARM_CMD_TASK_SHOW, 1, 0); }, false,
         [&] {
             EXPECT_EQ(dialog->panelMode, 2);
             EXPECT_FALSE(Listed("1002", DEVINFO_CHANNEL, 3));
         }},
        {"the plan view, a plan of the task started",
         [&] {
             AlarmPlanMap plans;
             tagAlarmPlan plan;
             plan.id = 1;
             std::wcscpy(plan.name, L"Nights");
             plan.entries.push_back(*demoTask);
             plans[1] = plan;
             engine.SetPlans(plans);
             ClickButton(1202);
             EXPECT_FALSE(Listed("1002", DEVINFO_CHANNEL, 3)) << "no plan runs";
         },
         [&] { EngineCommand(ALARM_CMD_PLAN_RUNNING, 1, 1); }, false,
         [&] {
             EXPECT_EQ(dialog->panelMode, 3);
             EXPECT_TRUE(Listed("1002", DEVINFO_CHANNEL, 3));
             EXPECT_FALSE(Listed("1002", DEVINFO_CHANNEL, 0)) << "not a source of the plan's task";
         }},
        {"the alarm hosts' view closed", [&] { ClickButton(1198); }, [] {}, true,
         [&] {
             EXPECT_EQ(dialog->kindView, 0);
             EXPECT_TRUE(Listed("1003", DEVINFO_IPC));
             EXPECT_FALSE(Listed("H-01", DEVINFO_HOST));
             EXPECT_NE(TreeItem(L"Gate camera"), nullptr);
         }},
        {"the order by name closed", [&] { dialog->OnOrderByName(); }, [] {}, true,
         [&] {
             EXPECT_EQ(dialog->order, 0);
             const tagDeviceInfoList* dock = Entry("1004", DEVINFO_IPC);
             ASSERT_NE(dock, nullptr);
             EXPECT_EQ(dialog->deviceInfoList.GetItemText(dock->row, 0), CString(L"Dock camera"));
             EXPECT_EQ(dock->row, 16) << "the fifth group in the tree's order";
         }},
    };
    static_assert(sizeof cases / sizeof cases[0] == kCases);
    const Case& c = cases[GetParam()];
    SCOPED_TRACE(c.change);
    Open();
    c.view();
    ui.Pump();
    ClickButton(c.close ? 1098 : 1099);
    ASSERT_FALSE(dialog->IsWindowVisible());
    c.hidden();
    Open();
    c.expect();
}

INSTANTIATE_TEST_SUITE_P(Changes, AlarmCentreShow, ::testing::Range(0, kCases));

}  // namespace

#pragma once
// The alarm centre on the simulated demonstration site, headless: the site logged in as the
// administrator, the organisation cache, the alarm engine with the shipped alarm tree (its cycles
// run by the test on the virtual clock), the generated skin and icons of the program folder, and
// the program's dispatch of events and reports to the window.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeAlarmCentreHost.h"
#include "RecordingTaskSteps.h"
#include "alarm/centre/AlarmCentreEvents.h"
#include "alarm/centre/AlarmDlg.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCommand.h"
#include "automation/Automation.h"
#include "corvex/EventRecords.h"
#include "corvex/LogicCommand.h"
#include "win/Time.h"
#include "win/Utf.h"
#include "model/FLCursorChildren.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "devices/OrganizationTreeFill.h"
#include "platform/corvex/tests/site/SiteFixture.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "res/AlarmCentreResources.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "win/Resources.h"

class SiteEngineHost : public IAlarmEngineHost {
public:
    explicit SiteEngineHost(ICorvex* corvex) : corvex(corvex) {}
    ICorvex* Corvex() override { return corvex; }
    bool IsDeviceListReady() override { return true; }
    int IsAlarmRecordTime(const char*, int, int) override { return 0; }
    bool IsRecordPlanEditing() override { return false; }
    void SetRecordPlanEditing(bool) override {}
    int QueryChannelStatus(const char*, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, std::int64_t) override { return 0; }
    std::wstring TranslateText(const wchar_t* key) override { return key; }

private:
    ICorvex* corvex;
};

// The library's organisation, with some devices given otherwise (their names, the user's rights
// on them): a change as the library tells it, which the cache takes in at a rebuild, as the
// program does.
class DeviceEditingSource final : public IOrganizationSource {
public:
    explicit DeviceEditingSource(IOrganizationSource& library) : library(library) {}

    // How each device is changed, by device id.
    std::map<std::string, std::function<void(CFLDevice&)>, std::less<>> edits;

    bool IsReady() override { return library.IsReady(); }
    int CopyOrganization(CFLOrganization* root) override
    {
        const int result = library.CopyOrganization(root);
        Edit(root);
        return result;
    }
    int GetDeviceOnlineState(const char* id, int* state) override { return library.GetDeviceOnlineState(id, state); }
    int GetServerOnlineState(const char* id, int* state) override { return library.GetServerOnlineState(id, state); }
    int GetAlarmHostOnlineState(const char* id, int* state) override
    {
        return library.GetAlarmHostOnlineState(id, state);
    }
    int GetIdmsOnlineState(const char* id, int channel, int* state) override
    {
        return library.GetIdmsOnlineState(id, channel, state);
    }
    int GetWindowStreams(int windowId, LogicStreamInfo** list, int* count) override
    {
        return library.GetWindowStreams(windowId, list, count);
    }
    int GetChannelStreams(const char* id, int channel, int streamFlag, LogicStreamInfo** list, int* count) override
    {
        return library.GetChannelStreams(id, channel, streamFlag, list, count);
    }
    int GetAllStreams(LogicStreamInfo** list, int* count) override { return library.GetAllStreams(list, count); }
    int GetRecordState(const char* id, int channel, int streamFlag) override
    {
        return library.GetRecordState(id, channel, streamFlag);
    }
    int SetChannelMarkTime(const char* id, int channel, int flag, std::int64_t time) override
    {
        return library.SetChannelMarkTime(id, channel, flag, time);
    }
    int GetChannelStreamStatus(const char* id, int channel, int streamFlag, LogicChannelStatus* status) override
    {
        return library.GetChannelStreamStatus(id, channel, streamFlag, status);
    }

private:
    void Edit(CFLXmlNode* node)
    {
        for (CFLDepartment* department : DepartmentsOf(node)) {
            Edit(department);
            for (CFLDevice* device : DevicesOf(department))
                if (auto found = edits.find(FieldText(device->deviceId)); found != edits.end())
                    found->second(*device);
        }
    }

    IOrganizationSource& library;
};

class AlarmCentreSite : public ::testing::Test {
protected:
    static inline std::vector<std::pair<int, int>> reports;  // engine reports: code, value
    static inline std::vector<LogicCommand> reportRecords;   // the same as the program's records
    static int OnReport(int code, const void* item, int value)
    {
        reports.emplace_back(code, value);
        reportRecords.push_back(BuildAlarmEngineRecord(code, item, value));
        return 0;
    }

    void SetUp() override
    {
        reports.clear();
        reportRecords.clear();
        programFolder = site.folder / "program";
        std::filesystem::create_directories(programFolder / "Alarm");
        std::filesystem::create_directories(programFolder / "Interface");
        std::filesystem::copy_file(VELA_PROGRAM_DIR "/Interface/AlarmVideo_config.ini",
                                   programFolder / "Interface" / "AlarmVideo_config.ini");
        std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/Alarm/127.0.0.1-admin.valarm",
                                   programFolder / "Alarm" / "127.0.0.1-admin.valarm");
        RegisterAlarmCentreResources(std::wstring(VELA_PROGRAM_DIR L"/"));
        for (UINT id : {1005u, 1006u, 1019u, 1028u})
            RegisterImageResource(RT_ICON, id, std::wstring(VELA_PROGRAM_DIR L"/res/icons/") + std::to_wstring(id) + L".ico");
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, nullptr});
        RegisterGridControl();

        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_TRUE(site.WaitFor(403, 7));
        cache.Rebuild();
        SetOrgTreeEnvironment(&cache, site.corvex, 0);

        engine.Configure((programFolder.wstring() + L"/Alarm/").c_str(), &AlarmCentreSite::OnReport);
        engine.SetConfigName(L"127.0.0.1-admin");
        engine.PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
        RunEngine();

        host.corvex = site.corvex;
        host.cache = &cache;
        host.engine = &engine;
        host.programFolder = CString((programFolder.wstring() + L"/").c_str());
        // The task runner's share, while the host hands records to the site: an open step becomes
        // 201 and a close 203 there.
        taskSteps.runner = [this](const tagTaskStep& step) {
            if (!host.forwardToCorvex)
                return;
            LogicCommand record{};
            record.code = step.action == 1 ? 201 : 203;
            record.kind = 1;
            record.value = step.windowHandle;
            record.channel = step.channel;
            std::memcpy(record.deviceId, step.deviceId, sizeof step.deviceId);
            site.corvex->PostCommand(&record);
        };
        host.monitors = NumberMonitors();
        host.PlaceMainView(RECT{0, 0, 1024, 768});
        dialog = std::make_unique<CAlarmDlg>(host, &taskSteps);
        ASSERT_TRUE(dialog->Create(nullptr));
        Dispatch();
    }

    void TearDown() override
    {
        if (dialog)
            dialog->DestroyWindow();
        dialog.reset();
        host.mainView.DestroyWindow();
        if (ownMonitors)
            vela::automation::Session::UseHeadlessMonitors({});
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
        InstallSkinServices(SkinServices{});
    }

    void RunEngine()
    {
        for (int i = 0; i < 50; ++i) {
            engine.RunCycle();
            PlatformClock::Advance(5);
        }
    }

    // The program's dispatcher: device and iDms events go to the engine as alarm items and to the
    // alarm centre; the engine's reports come back as records.
    void Dispatch()
    {
        site.Settle();
        for (int round = 0; round < 3; ++round) {
            for (const LogicCommand& event : site.TakeEvents()) {
                if (event.code == 402)
                    cache.Rebuild();
                if (event.code == 801 || event.code == LOGIC_CMD_IDMS_ALARM) {
                    const bool idms = event.code == LOGIC_CMD_IDMS_ALARM;
                    tagAlarmCmd item;
                    item.type = 100;
                    item.a = event.value;
                    item.b = idms ? 1 : event.channel;
                    std::strncpy(item.firstText, event.deviceId, sizeof item.firstText - 1);
                    // The alarm centre's entry of the same alarm is named by the same time text.
                    std::tm now{};
                    PlatformLocalTime(PlatformTime(), &now);
                    char text[64];
                    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900,
                                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
                    CopyFixedText(item.secondText, sizeof item.secondText, text);
                    item.channel = static_cast<std::int32_t>(event.wide32);
                    item.mode = 1;
                    item.sourceKind = idms ? 3 : static_cast<std::int32_t>(event.wide40);
                    engine.PostAlarmItem(item);
                }
                if (event.code == LOGIC_CMD_IDMS_ALARM) {
                    // As the program: the record, the block freed, then the alarm list's entry.
                    const CString key = DispatchIDmsAlarmRecord(dialog.get(), event, PlatformTime());
                    LogicCommand taken = event;
                    DeleteMemory(TakeHeapPart(taken.part1));
                    DispatchIDmsAlarmLinkage(dialog.get(), event, key, PlatformTime());
                    continue;
                }
                DispatchAlarmCentreEvent(dialog.get(), event, PlatformTime());
            }
            RunEngine();
            std::vector<LogicCommand> taken;
            taken.swap(reportRecords);
            reports.clear();
            for (LogicCommand& record : taken) {
                DispatchAlarmCentreEvent(dialog.get(), record, PlatformTime());
                // The dispatcher frees the camera block of 1545 and 1552 after the alarm centre.
                if (record.code == LOGIC_CMD_ALARM_LINKAGE_REPORT || record.code == LOGIC_CMD_ALARM_LINKAGE_LAST)
                    DeleteMemory(TakeHeapPart(record.part1));
            }
            site.Settle();
        }
        ui.Pump();
    }

    // The screen's monitors replaced, numbered as the program numbers them at start.
    void UseMonitors(const std::vector<RECT>& monitors)
    {
        vela::automation::Session::UseHeadlessMonitors(monitors);
        ownMonitors = true;
        host.monitors = NumberMonitors();
    }

    void Open()
    {
        dialog->ResetView();
        dialog->SetWindowPos(nullptr, 0, 0, 1024, 768, SWP_SHOWWINDOW | SWP_NOZORDER);
        ui.Pump();
    }

    // The alarm videos in the right panel, as while an alarm without linked cameras waits.
    void ShowAlarmVideos()
    {
        dialog->displayQueue.emplace_back();
        dialog->ShowAlarmVideoPanel();
        ui.Pump();
    }

    int CellImage(int row, int column)
    {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = column;
        if (!dialog->deviceInfoList.GetItem(&item))
            return -100;
        return item.iImage;
    }

    const tagDeviceInfoList* Entry(const char* id, int kind, int channel = -1)
    {
        // As an event about the source looks it up: its group made.
        for (const tagDeviceInfoList* entry : dialog->EntriesOf(id))
            if (entry->kind == kind && (channel < 0 || entry->channel == channel))
                return entry;
        return nullptr;
    }

    // The first item of the alarm tree with the text, depth first; null when there is none.
    HTREEITEM TreeItem(const CString& text)
    {
        std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
            for (; item != nullptr; item = dialog->tree.GetNextSiblingItem(item)) {
                if (dialog->tree.GetItemText(item) == text)
                    return item;
                if (HTREEITEM inner = find(dialog->tree.GetChildItem(item)))
                    return inner;
            }
            return nullptr;
        };
        return find(dialog->tree.GetRootItem());
    }

    CRect ChildRect(UINT id)
    {
        CRect rect;
        ::GetWindowRect(::GetDlgItem(dialog->GetSafeHwnd(), static_cast<int>(id)), &rect);
        dialog->ScreenToClient(&rect);
        return rect;
    }

    void Shot(const char* name)
    {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(ui.Screenshot(dialog->GetSafeHwnd(), std::string(folder) + "/" + name));
        }
    }

    SiteFixture site;
    CorvexOrganizationSource library{site.corvex};
    DeviceEditingSource source{library};
    COrganizationCache cache{&source};
    SiteEngineHost engineHost{site.corvex};
    CAlarmEngine engine{&engineHost};
    FakeAlarmCentreHost host;
    RecordingTaskSteps taskSteps;
    std::filesystem::path programFolder;
    std::unique_ptr<CAlarmDlg> dialog;
    bool ownMonitors = false;
    vela::automation::Session ui;
};

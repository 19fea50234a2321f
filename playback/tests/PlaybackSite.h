#pragma once
// The playback page on the simulated demonstration site, headless: the site logged in as the
// administrator, the organisation cache, the video grid control of the program folder, and the
// program's routing of the search and playback events to the page.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakePlaybackHost.h"
#include "PlaybackTestWindows.h"
#include "SiteSteps.h"
#include "automation/Automation.h"
#include "corvex/CorvexSimulator.h"
#include "devices/DeviceTreeDlg.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "devices/OrganizationTreeFill.h"
#include "platform/corvex/tests/site/SiteFixture.h"
#include "platform/panelux/tests/RegisterGridControl.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "playback/PlaybackDlg.h"
#include "playback/PlaybackMessages.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"

class PlaybackSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, nullptr});
        RegisterGridControl();
        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_TRUE(site.WaitFor(403, 7));
        cache.Rebuild();
        SetOrgTreeEnvironment(&cache, site.corvex, 0);
        host.corvex = site.corvex;
        host.cache = &cache;
        page = std::make_unique<CPlaybackDlg>(host);
        ASSERT_TRUE(page->Create(&owner.window));
        page->SetWindowPos(nullptr, 0, 0, 1010, 712, SWP_SHOWWINDOW | SWP_NOZORDER);
        page->Activate();
        page->SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        site.ClearEvents();
        ui.Pump();
    }

    void TearDown() override
    {
        if (page) {
            page->Deactivate();
            Dispatch();
            page->DestroyWindow();
        }
        page.reset();
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
        InstallSkinServices(SkinServices{});
    }

    // The program's dispatcher, for the events of the playback page.
    void Dispatch()
    {
        site.Settle();
        for (LogicCommand& event : site.TakeEvents()) {
            switch (event.code) {
            case LOGIC_CMD_QUERY_RECORDS:
                page->OnSearchRecordsReply(event);
                break;
            case LOGIC_CMD_START_PLAYBACK:
                if (!page->ZoomWindow().OnPlaybackReply(static_cast<std::int32_t>(event.wide32), event.value, false))
                    page->OnPlayRecordReply(event);
                break;
            case LOGIC_CMD_RETARGET_PLAYBACK:
                if (void* block = TakeHeapPart(event.part1))
                    DeleteMemory(block);
                break;
            case LOGIC_CMD_PAUSE_PLAYBACK:
                page->OnPauseReply(event);
                break;
            case LOGIC_CMD_STOP_PLAYBACK:
                if (!page->ZoomWindow().OnPlaybackReply(event.channel, event.value, true))
                    page->OnStopPlayReply(event);
                break;
            case LOGIC_CMD_PLAYBACK_POS:
                page->OnPlayProgressReply(event);
                break;
            default:
                break;
            }
        }
        ui.Pump();
    }
    // Runs the site and the page until the condition holds, at most budgetMs of virtual time.
    bool RunUntil(const std::function<bool()>& condition, int budgetMs = 5000)
    {
        return StepUntil([this] { Dispatch(); }, condition, budgetMs);
    }
    void RunFor(int ms)
    {
        StepFor([this] { Dispatch(); }, ms);
    }

    int ChannelId(const char* deviceId, int number)
    {
        CFLDevice* device = cache.FindDevice(deviceId);
        CFLChannel* channel = device != nullptr ? cache.FindDeviceChannel(device, number) : nullptr;
        return channel != nullptr ? channel->channelId : -1;
    }
    // Picks a channel in the page's tree, as a click on it would, and waits for its search to end.
    bool SearchChannel(const char* deviceId, int number)
    {
        HTREEITEM item =
            page->Tree().FindChannelItemByKey(CString(std::to_wstring(ChannelId(deviceId, number)).c_str()));
        if (item == nullptr)
            return false;
        page->Tree().SelectItem(item);
        return RunUntil([&] { return page->IsReady(); });
    }
    // Searches a camera's platform records (the source's second row) and waits for the search's end.
    void SearchPlatformRecords(const wchar_t* deviceKey)
    {
        CComboBox* source = static_cast<CComboBox*>(page->GetDlgItem(IDC_PB_SOURCE));
        ASSERT_NE(source, nullptr);
        source->SetCurSel(1);
        HTREEITEM item = page->Tree().FindDeviceItemByKey(CString(deviceKey));
        ASSERT_NE(item, nullptr);
        page->Tree().SelectItem(item);
        ASSERT_TRUE(RunUntil([&] { return page->IsReady(); }, 20000));
    }
    // Plays the span of the bars from 10:00 to 10:50 of the day and waits for its search's end.
    void PlayTenToTenFifty()
    {
        page->TimeBar().ShowTime(10, 50, 0);
        page->TimeBar().committed = TimeOfDay{10, 0, 0};
        page->SendMessage(WM_TIMESECTION_JUMP, 0, 0);
        ASSERT_TRUE(RunUntil([&] { return page->IsReady(); }, 20000));
    }
    std::vector<CorvexPlannedRecord> Planned(const char* deviceId, int channel)
    {
        std::vector<CorvexPlannedRecord> records(512);
        const int count = CorvexPlannedRecordings(site.corvex, deviceId, channel, PlatformTime(), records.data(),
                                                  static_cast<int>(records.size()));
        records.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return records;
    }
    POINT PanePoint(int pane)
    {
        // The grid at (300, 4), 706 x 578, four panes two by two.
        const int x = 300 + (pane % 2) * 353 + 176;
        const int y = 4 + (pane / 2) * 289 + 144;
        return ScreenPoint(page->GetSafeHwnd(), x, y);
    }
    std::int64_t RecordTimeMs(int pane)
    {
        std::int64_t ms = -1;
        CorvexGetPlaybackState(site.corvex, page->PaneHandle(pane), &ms, nullptr, nullptr);
        return ms;
    }

    SiteFixture site;
    CorvexOrganizationSource source{site.corvex};
    COrganizationCache cache{&source};
    FakePlaybackHost host;
    vela::automation::Session ui;
    MessageLog owner{1024, 720};
    std::unique_ptr<CPlaybackDlg> page;
};

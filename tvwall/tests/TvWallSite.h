/*
 * Brings up a simulated site for each test and gives the window code a host that answers from
 * plain members. SetUp logs in, waits for the decoder, fills the cache and then points the host at
 * both. Tests drive the windows through that host and read the results from its counters and
 * recorded layouts, or from the messages the simulator kept for the decoder.
 */
#pragma once
// The TV-wall windows on the simulated demonstration site, headless: the site logged in as the
// administrator with its wall decoder on line, the organisation cache, the administrator's
// monitor plan, and a host that stands for the program around the windows.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VmsTestFiles.h"
#include "alarm/engine/AlarmEngine.h"
#include "automation/Automation.h"
#include "corvex/CorvexSimulator.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "devices/OrganizationTreeFill.h"
#include "model/XMLMonitorScheme.h"
#include "platform/corvex/tests/site/SiteFixture.h"
#include "setvane/DecoderLayout.h"
#include "skin/SkinServices.h"
#include "skin/tests/ProgramSkinBitmaps.h"
#include "tvwall/TvWallHost.h"
#include "tvwall/VmsPlanFiles.h"

// The cache and corvex pointers are borrowed from the fixture and stay null until its SetUp has
// run. Organization() dereferences the cache, so it must not be called before that.
class FakeTvWallHost : public ITvWallHost {
public:
    std::string ProgramFolder() override { return folder.folder.string() + "/"; }
    CDecoderPlanStore& PlanStore() override { return store; }
    XMLMonitorScheme& MonitorPlan() override { return plan; }
    COrganizationCache& Organization() override { return *cache; }
    ICorvex* Corvex() override { return corvex; }
    // A null id is recorded as an empty string but is not passed on, so a test can still see that
    // the call was made.
    void SetDecoderLayout(const char* decoderId, int windows) override
    {
        layouts.push_back({decoderId != nullptr ? decoderId : "", windows});
        // The administration library hands a layout on to the decoder at once.
        if (decoderId != nullptr)
            setvane::NotifyDecoderLayout(decoderId, windows);
    }
    CAlarmEngine* AlarmEngine() override { return &engine; }
    void OpenTaskEditor() override { ++taskEditors; }
    void OpenPlanEditor() override { ++planEditors; }
    void OpenAlarmRelate() override { ++alarmRelates; }
    CImageList* DeviceIcons() override { return nullptr; }
    void StyleTree(CTreeCtrl&) override {}
    // Returning the key itself lets tests compare texts without a language file.
    CString Translate(const wchar_t* key) override { return key; }

    VmsTestFolder folder;
    CDecoderPlanStore store;
    XMLMonitorScheme plan;
    COrganizationCache* cache = nullptr;
    ICorvex* corvex = nullptr;
    CAlarmEngine engine{nullptr};
    struct Layout {
        std::string decoderId;
        int windows;
    };
    std::vector<Layout> layouts;
    int taskEditors = 0;
    int planEditors = 0;
    int alarmRelates = 0;
};

class TvWallSite : public ::testing::Test {
protected:
    // The order matters: the cache is rebuilt after device 1007 reports itself on line, and the
    // tree environment and host receive the cache once it is filled. A failed ASSERT leaves SetUp
    // at that line, and the test body is then skipped.
    void SetUp() override
    {
        InstallSkinServices(SkinServices{&ProgramSkinBitmap, nullptr});
        ASSERT_TRUE(site.LoginAndConnect());
        ASSERT_TRUE(site.WaitFor(403, 7));
        ASSERT_TRUE(PlatformClock::AdvanceUntil([&] { return DeviceOnline("1007"); }, 10, 5000));
        cache.Rebuild();
        SetOrgTreeEnvironment(&cache, site.corvex, 0);
        host.cache = &cache;
        host.corvex = site.corvex;
        ASSERT_EQ(host.plan.LoadFile((std::string(VELA_SOURCE_DIR) + "/dist/127.0.0.1_admin.vplan").c_str()), 0);
    }
    void TearDown() override
    {
        // The environment holds pointers to members of this fixture, so it is reset here, before
        // those members are destroyed.
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
        InstallSkinServices(SkinServices{});
    }

    bool DeviceOnline(const char* id)
    {
        // Starting from 0 makes a call that leaves the state untouched count as off line.
        int state = 0;
        site.corvex->GetDeviceOnlineState(id, &state);
        return state == 1;
    }
    // The messages the wall decoder was sent, in order.
    std::vector<std::string> DecoderMessages()
    {
        std::vector<std::string> texts;
        // With no buffer the call serves just to learn the count; the loop then fetches the
        // messages one by one into a shared buffer, and push_back copies each up to its
        // terminating zero.
        const int count = CorvexDecoderMessages(site.corvex, "1007", 0, nullptr, 0);
        std::vector<char> text(90000);
        for (int i = 0; i < count; ++i) {
            CorvexDecoderMessages(site.corvex, "1007", i, text.data(), static_cast<int>(text.size()));
            texts.push_back(text.data());
        }
        return texts;
    }
    std::string LastDecoderMessage()
    {
        const std::vector<std::string> texts = DecoderMessages();
        return texts.empty() ? std::string() : texts.back();
    }
    int ChannelId(const char* deviceId, int number)
    {
        // An unknown device and an unknown channel both give -1.
        CFLDevice* device = cache.FindDevice(deviceId);
        CFLChannel* channel = device != nullptr ? cache.FindDeviceChannel(device, number) : nullptr;
        return channel != nullptr ? channel->channelId : -1;
    }

    // Declaration order is construction order: source needs site.corvex and cache needs source.
    // Destruction runs the other way, so nothing outlives what it points to.
    SiteFixture site;
    CorvexOrganizationSource source{site.corvex};
    COrganizationCache cache{&source};
    FakeTvWallHost host;
    vela::automation::Session ui;
};

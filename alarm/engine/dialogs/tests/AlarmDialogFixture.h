/*
 * Builds the surroundings an alarm dialog needs in a test: an organisation tree from a fake
 * library, a real engine configured on a temporary folder, and hosts that give fixed answers or
 * record what they are asked. The fixture's constructor puts its own clock, texts and tree sources
 * into process-wide places and its destructor takes them out again, so dialogs must be gone by
 * then. A test that wants another site replaces the library's fill function and rebuilds the cache
 * before it opens a dialog. Engine work that waits for a cycle is done when the test calls
 * RunEngine.
 */
#pragma once
// The alarm configuration dialogs over a small organisation and a real engine that runs its
// commands when the test turns its cycle: the host records what the dialogs ask of the program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "corvex/LogicCommand.h"
#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "devices/tests/FakeOrgLibrary.h"
#include "skin/SkinServices.h"
#include "win/Time.h"
#include "win/Utf.h"

// Gives the engine constant answers, so its behaviour in a test depends on the test's own data and
// not on a player, a record plan or a language file. TranslateText hands the key back, which lets
// tests compare texts with the keys themselves.
class PlainEngineHost : public IAlarmEngineHost {
public:
    ICorvex* Corvex() override { return nullptr; }
    bool IsDeviceListReady() override { return true; }
    int IsAlarmRecordTime(const char*, int, int) override { return 0; }
    bool IsRecordPlanEditing() override { return false; }
    void SetRecordPlanEditing(bool) override {}
    int QueryChannelStatus(const char*, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, std::int64_t) override { return 0; }
    std::wstring TranslateText(const wchar_t* key) override { return key; }
};

// Stands in for the main program. What a test sets (selected ids, running ids) is returned to the
// dialogs, and what the dialogs ask for piles up in posted, popups and popupHides; nothing here
// empties these between steps.
class RecordingConfigHost : public IAlarmConfigHost {
public:
    CAlarmEngine* AlarmEngine() override { return engine; }
    COrganizationCache* OrganizationCache() override { return cache; }
    // The record is copied and goes no further, so a test sees the command but none of its
    // effects.
    void PostLogicCommand(const LogicCommand& record) override { posted.push_back(record); }
    CImageList* DeviceTreeIcons() override { return nullptr; }
    int SelectedTaskId() override { return selectedTask; }
    int SelectedPlanId() override { return selectedPlan; }
    bool IsTaskRunning(int taskId) override { return runningTasks.count(taskId) != 0; }
    bool IsPlanRunning(int planId) override { return runningPlans.count(planId) != 0; }
    HWND CentreWindow() override { return nullptr; }
    std::wstring ProgramFolder() override { return programFolder; }
    void HidePopupWindows() override { ++popupHides; }
    void RegisterPopupWindow(HWND window) override { popups.push_back(window); }

    // Both pointers are borrowed from the fixture, which sets them in its constructor.
    CAlarmEngine* engine = nullptr;
    COrganizationCache* cache = nullptr;
    std::vector<LogicCommand> posted;
    int selectedTask = -1;
    int selectedPlan = -1;
    std::set<int> runningTasks;
    std::set<int> runningPlans;
    int popupHides = 0;
    std::vector<HWND> popups;
    std::wstring programFolder;
};

inline CFLAlarm* AlarmInput(CFLDevice* device, int number, const char* name)
{
    auto* input = new CFLAlarm();
    input->number = number;
    std::snprintf(input->name, sizeof input->name, "%s", name);
    device->AddAlarm(number, input);
    // The right blocks are stored from index 0 while the block constant counts from 1, hence the
    // minus one. This entry is what lets the user see the input; without it the input exists but
    // stays hidden, as input 3 of the recorder "Gate" does.
    device->rights.blocks[RIGHT_BLOCK_ALARM - 1][number] = 1;
    return input;
}

// Department "HQ" (id 1) with the recorder "Gate" (device 100; channels added 3, 1, 2; alarm
// inputs 2 "Door" and 1 "Fence", and input 3 "Hidden" that the user may not see), the network
// camera "Cam" (device 1024), the alarm host "Panel" (host 500, number 7, zones 1 and 2) and the
// iDms "Brain" (iDms 900, channels 2 and 1); department "Yard" (id 3) with the recorder "Shed"
// (device 102, channels 1 and 2).
inline void FillAlarmSite(CFLOrganization* root)
{
    // The channels, like the alarm inputs below, are added out of numeric order, so a test can
    // tell a list in number order from one in order of adding.
    CFLDepartment* hq = Department(1, "HQ");
    CFLDevice* gate = Device("100", "DVR", "Gate", {3, 1, 2}, 1001);
    AlarmInput(gate, 2, "Door");
    AlarmInput(gate, 1, "Fence");
    // Built by hand instead of with AlarmInput, because that helper would also grant the right.
    auto* hidden = new CFLAlarm();
    hidden->number = 3;
    std::snprintf(hidden->name, sizeof hidden->name, "Hidden");
    gate->AddAlarm(3, hidden);
    hq->AddDevice(0, gate);
    hq->AddDevice(1, Device("1024", "IPC", "Cam", {}, 0));

    auto* panel = new CFLAlarmHost();
    std::snprintf(panel->hostId, sizeof panel->hostId, "500");
    std::snprintf(panel->name, sizeof panel->name, "Panel");
    panel->extraNumber1 = 7;
    // The host has a right of its own, and each zone needs its entry in block 0 besides.
    panel->rights.flags[0] = 1;
    for (int number : {1, 2}) {
        auto* zone = new CFLHostChannel();
        zone->number = number;
        std::snprintf(zone->name, sizeof zone->name, "Zone-%d", number);
        panel->AddChannel(number, zone);
        panel->rights.blocks[0][number] = 1;
    }
    hq->AddAlarmHost(0, panel);

    auto* brain = new CFLiDms();
    std::snprintf(brain->idmsId, sizeof brain->idmsId, "900");
    std::snprintf(brain->name, sizeof brain->name, "Brain");
    brain->rights.flag = 1;
    for (int number : {2, 1}) {
        auto* channel = new CFLiDmsChannel();
        channel->number = number;
        std::snprintf(channel->name, sizeof channel->name, "Lane-%d", number);
        brain->AddChannel(number, channel);
        brain->rightBlocks[0][number] = 1;
    }
    hq->AddIDms(0, brain);
    root->AddDepartment(1, hq);

    CFLDepartment* yard = Department(3, "Yard");
    yard->AddDevice(0, Device("102", "DVR", "Shed", {1, 2}, 3001));
    root->AddDepartment(3, yard);
}

// The alarm site with the CDS servers 11 "Report-A" (on-line) and 12 "Report-B" (off-line), the
// video server 13 (all with outputs 1 and 2 usable) and, in the decoders' department 2, the
// decoders 40 at 10.0.0.2, 41 at 10.0.0.3 and 42 without a usable address.
inline void FillOutputSite(CFLOrganization* root, int extraCds)
{
    // Only the tree is built here. The on-line state comes from the library's online map, which
    // the test has to fill itself.
    FillAlarmSite(root);
    CFLDepartment* servers = Department(5, "Servers");
    auto addServer = [servers](const char* id, const char* name, const char* type) {
        CFLServer* server = Server(id, name, {1, 2});
        // The type text is what separates the CDS servers from the video server; they are
        // otherwise made alike.
        CopyFixedText(server->serverType, type);
        servers->AddServer(0, server);
    };
    addServer("11", "Report-A", "CDS");
    addServer("12", "Report-B", "CDS");
    addServer("13", "Video", "VMS");
    // The extra servers get ids from 100 and names from Extra-0: with extraCds 10 they are 100 to
    // 109, and with 0 none is added.
    for (int n = 0; n < extraCds; ++n)
        addServer(std::to_string(100 + n).c_str(), ("Extra-" + std::to_string(n)).c_str(), "CDS");
    root->AddDepartment(5, servers);
    CFLDepartment* decoders = Department(2, "Decoders");
    // The third decoder has a host name where the others have a dotted address, which makes it the
    // one that cannot be offered as a wall.
    const std::pair<const char*, const char*> walls[] = {{"40", "10.0.0.2"}, {"41", "10.0.0.3"}, {"42", "wall-3"}};
    for (const auto& [id, address] : walls) {
        CFLDevice* decoder = Device(id, "NVD", id, {}, 0);
        CopyFixedText(decoder->address, address);
        decoders->AddDevice(0, decoder);
    }
    root->AddDepartment(2, decoders);
}

// A grey 24-bit picture of the given size.
inline void WriteBitmap(const std::filesystem::path& path, int width, int height)
{
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16, a width of 4 needs 12 and takes 12.
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * height);
    // 54 bytes are the file header (14) and the info header (40). Everything starts as 0x80, so
    // the pixels are already grey and only the header has to be written over.
    std::vector<unsigned char> data(54 + imageSize, 0x80);
    // Bitmap header fields are little-endian, so the lowest byte goes first whatever the machine's
    // own order.
    auto put32 = [&data](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    data[0] = 'B';
    data[1] = 'M';
    put32(2, static_cast<std::uint32_t>(data.size()));
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    data[26] = 1;
    data[27] = 0;
    data[28] = 24;
    data[29] = 0;
    put32(30, 0);
    put32(34, imageSize);
    // The rest of the info header must be cleared, or it would keep the grey filler as resolution
    // and colour counts.
    for (std::size_t at = 38; at < 54; ++at)
        data[at] = 0;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Base of the dialog tests. A dialog that is a member of the derived test class is destroyed
// before this destructor's body, while the engine, the cache and the installed services are still
// there.
class AlarmDialogFixture : public ::testing::Test {
protected:
    AlarmDialogFixture()
    {
        PlatformClock::SetVirtual(std::int64_t{1700000000000}, 100000);
        SkinServices services;
        services.translate = [](const CString& key) { return key; };
        InstallSkinServices(services);
        // The fill function must be in place before Rebuild, which reads the organisation through
        // the library.
        library.fill = FillAlarmSite;
        cache.Rebuild();
        SetOrgTreeEnvironment(&cache, static_cast<IOrgTreeQueries*>(&library), 0);
        ClearAlarmIdTables();
        // The test's name is part of the folder's name, so tests of different names do not find
        // each other's configuration.
        folder = std::filesystem::temp_directory_path() /
                 ("alarm_dialogs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // The slash is added because the path is handed over as plain text for a folder.
        engine.Configure((folder.wstring() + L"/").c_str(), nullptr);
        engine.SetConfigName(L"site-admin");
        host.engine = &engine;
        host.cache = &cache;
        host.programFolder = folder.wstring() + L"/";
    }
    ~AlarmDialogFixture() override
    {
        // The error code form is used because an exception leaving a destructor would end the
        // whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        // The tree environment holds pointers to the cache and the library, which are destroyed
        // right after this body.
        SetOrgTreeEnvironment(nullptr, static_cast<IOrgTreeQueries*>(nullptr), 0);
        InstallSkinServices({});
        ClearAlarmIdTables();
        PlatformClock::SetReal();
    }

    // The engine runs what the dialogs posted.
    void RunEngine()
    {
        // Turns cycles until one returns false, so one call can cover several waiting commands.
        while (engine.RunCycle()) {
        }
    }

    std::vector<std::wstring> Boxes()
    {
        std::vector<std::wstring> texts;
        for (const vela::automation::ShownMessageBox& box : ui.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Pictures for a reviewer, when VELA_SCREENSHOT_DIR names a folder:
    //   VELA_SCREENSHOT_DIR=<folder> build/test/tests/alarm_dialogs_tests --gtest_filter='*Screenshot*'
    void Screenshot(HWND window, const char* name)
    {
        // Without the variable nothing is drawn or checked, so the screenshot tests also pass in
        // an ordinary run.
        if (const char* target = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(target);
            ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(ui.Screenshot(window, std::string(target) + "/" + name));
        }
    }

    static std::string LogText(const LogicCommand& record) { return std::string(FieldText(record.thirdText)); }

    // The order of these members matters: the cache takes the library's address and the engine
    // takes engineHost's, so each is declared after what it points to and destroyed before it.
    vela::automation::Session ui;
    FakeLibrary library;
    COrganizationCache cache{&library};
    std::filesystem::path folder;
    PlainEngineHost engineHost;
    CAlarmEngine engine{&engineHost};
    RecordingConfigHost host;
};

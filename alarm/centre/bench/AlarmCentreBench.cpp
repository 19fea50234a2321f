// The alarm centre's two hot paths on a generated large site (500 recorders of 16 channels and 4
// alarm inputs, 50 alarm hosts of 64 zones), each next to its reference measured in the same run:
//  - rebuilding the device information list (devices, then alarm hosts) against the same
//    device-logic queries plus the same row and sub-item inserts into a bare list view;
//  - FilterAlarmList over 10,000 alarms against inserting the same 10,000 rows into a bare
//    owner-drawn list.
//  - the device alarm board: LayoutAlarmBoard over every entry and UpdateTileCounts of a full
//    page, each against the same device-logic queries alone.
// The ratios of the pairs are what the closing notes give.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alarm/centre/AlarmCentreEvents.h"
#include "alarm/centre/AlarmDlg.h"
#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/bench/QuietEngineHost.h"
#include "corvex/Corvex.h"
#include "model/OrganizationCache.h"
#include "model/OrganizationSource.h"
#include "devices/OrganizationTreeFill.h"
#include "res/AlarmCentreResources.h"
#include "SiteBench.h"
#include "SiteGenerator.h"
#include "win/Controls.h"

namespace {

constexpr int kRecorders = 500;
constexpr int kHosts = 50;
constexpr int kAlarms = 10000;

class BenchHost : public IAlarmCentreHost {
public:
    ICorvex* Corvex() override { return corvex; }
    COrganizationCache* OrganizationCache() override { return cache; }
    CAlarmEngine* AlarmEngine() override { return engine; }
    CString Translate(const wchar_t* key) override { return key; }
    void PostLogicCommand(const LogicCommand&) override {}
    CString ProgramFolder() override { return L"/tmp/"; }
    bool LoginIdentity(std::string&, std::string&) override { return false; }
    bool HasAllRights() override { return true; }
    bool HasRight(int) override { return true; }
    int DefendOption() override { return 0; }
    int IDmsOption() override { return 0; }
    int AlarmCentreMonitor() override { return 0; }
    bool MonitorRect(int, RECT&) override { return false; }
    bool MainViewRect(RECT& rect, bool& fullScreen) override
    {
        rect = RECT{0, 0, 1024, 768};
        fullScreen = false;
        return true;
    }
    COLORREF AlarmColour(const wchar_t*, COLORREF fallback) override { return fallback; }
    CImageList* DeviceTreeIcons() override { return nullptr; }
    void GetDeviceChannelNames(CString&, const char*, CString&, int, int) override {}
    void SelectDeviceInViews(const char*, int) override {}
    int MainTalkState(const char*) override { return 0; }
    void HidePopupWindows() override {}
    void RegisterPopupWindow(HWND) override {}
    int AlarmOption() override { return 0; }
    bool EditChannelRelate(const char*, int, int, int) override { return false; }
    bool EditIdmsRelate(int, const char*, int) override { return false; }
    void RunToolbarCommand(UINT) override {}
    // The bench measures the alarm centre alone: no main view stands beside it.
    int FindFreeMainWindow() override { return -1; }
    void ToggleTalkForWindow(int) override {}
    void EndMainTalk() override {}
    bool MainTalkChannel(std::string&, int&) override { return false; }
    void ShowSendToVmsDlg(int) override {}
    void ShowOpenResultTip(const LogicCommand&) override {}
    int FindMatrixChannel(int, int) override { return 0; }
    bool OrganizationReceived() override { return false; }

    ICorvex* corvex = nullptr;
    COrganizationCache* cache = nullptr;
    CAlarmEngine* engine = nullptr;
};

// The alarm configuration of a site whose operator linked every motion alarm: a global record per
// alarm kind and, for each recorder channel, a motion relation with two linked cameras.
void ConfigureLinkage(CAlarmEngine& engine)
{
    AlarmGlobalList globals;
    for (int kind = 1; kind <= 7; ++kind) {
        tagAlarmGlobal global;
        global.alarmtype = kind;
        global.switchBits = 0x2;
        globals.push_back(global);
    }
    engine.SetGlobals(globals);
    engine.LockConfig();
    AlarmRelateList& relates = engine.RelatesLocked();
    for (int r = 0; r < kRecorders; ++r)
        for (int c = 0; c < 16; ++c) {
            tagAlarmRelate relate;
            relate.id = r * 16 + c + 1;
            std::snprintf(relate.devid, sizeof relate.devid, "%d", 2000 + r);
            relate.chlindex = c;
            relate.devtype = 1;
            relate.alarmtype = 3;
            for (int k = 1; k <= 2; ++k) {
                tagRelateChannel linked = MakeRelateChannel();
                std::snprintf(linked.devid, sizeof linked.devid, "%d", 2000 + r);
                linked.chlindex = (c + k) % 16;
                relate.channels.push_back(linked);
            }
            relates.push_back(std::move(relate));
        }
    engine.UnlockConfig();
}

void WriteLargeSite(const std::filesystem::path& folder)
{
    std::ofstream site(folder / "Site.xml");
    site << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Site>\n  <System mode=\"1\">\n"
            "    <Server index=\"0\" address=\"192.0.2.50\" first=\"9000\" second=\"0\" />\n  </System>\n";
    for (int d = 1; d <= 10; ++d)
        site << "  <Department id=\"" << d << "\" parent=\"0\" code=\"D" << d << "\" name=\"Zone " << d << "\" />\n";
    for (int r = 0; r < kRecorders; ++r) {
        const int number = 2000 + r;
        site << "  <Device number=\"" << number << "\" department=\"" << (r % 10) + 1 << "\" name=\"Recorder "
             << r << "\" type=\"NVR\" protocol=\"hik\" model=\"NVR\" address=\"10.0." << r / 200 << "." << r % 200
             << "\" port=\"8000\" user=\"admin\" password=\"x\" >\n";
        for (int c = 0; c < 16; ++c)
            site << "    <Channel number=\"" << c << "\" id=\"" << number * 100 + c << "\" name=\"Camera " << c
                 << "\" />\n";
        for (int i = 0; i < 4; ++i)
            site << "    <AlarmIn number=\"" << i << "\" name=\"Input " << i << "\" />\n";
        site << "  </Device>\n";
    }
    for (int h = 0; h < kHosts; ++h) {
        site << "  <AlarmHost id=\"H-" << 100 + h << "\" department=\"" << (h % 10) + 1 << "\" name=\"Panel " << h
             << "\" >\n";
        for (int z = 0; z < 64; ++z)
            site << "    <Zone number=\"" << z << "\" id=\"" << (800000 + h * 100 + z) << "\" name=\"Zone " << z
                 << "\" />\n";
        site << "  </AlarmHost>\n";
    }
    site << "</Site>\n";
}

// A site folder (the demonstration's users, a still site and the Site.xml writeSite writes) logged
// in as the administrator, and its organisation cache.
struct LoggedInSite {
    LoggedInSite(const std::string& name, const std::function<void(const std::filesystem::path&)>& writeSite)
    {
        folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/Users.xml", folder / "Users.xml");
        writeSite(folder);
        std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\n";
        corvex = CreateCorvex();
        LogInAsAdministrator(corvex, folder.string());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        source = std::make_unique<CorvexOrganizationSource>(corvex);
        cache = std::make_unique<COrganizationCache>(source.get());
        cache->Rebuild();
    }

    std::filesystem::path folder;
    ICorvex* corvex = nullptr;
    std::unique_ptr<CorvexOrganizationSource> source;
    std::unique_ptr<COrganizationCache> cache;
};

// The site, logged in as the administrator, and the alarm centre over it; made once.
struct LargeSite : LoggedInSite {
    LargeSite() : LoggedInSite("alarmbench", WriteLargeSite)
    {
        SetOrgTreeEnvironment(cache.get(), corvex, 0);
        ConfigureLinkage(engine);
        host.corvex = corvex;
        host.cache = cache.get();
        host.engine = &engine;
        RegisterAlarmCentreResources(std::wstring(VELA_PROGRAM_DIR L"/"));
        // The template holds the video grid, whose control the program registers at start.
        if (HMODULE grid = LoadLibraryW(VELA_PROGRAM_DIR L"/ocx/Panelux.ocx"))
            if (auto entry = reinterpret_cast<long (*)()>(GetProcAddress(grid, "DllRegisterServer")))
                entry();
        dialog = std::make_unique<CAlarmDlg>(host, nullptr);  // no task runner: nothing opens
        // Without the program folder's resources and skins the window is not made, and every figure
        // below would be measured on empty lists.
        made = dialog->Create(nullptr) && dialog->GetSafeHwnd() != nullptr;
        if (!made)
            return;
        dialog->shown = 1;
        dialog->LayoutWindow(1024, 768);
    }

    bool made = false;

    QuietEngineHost engineHost;
    CAlarmEngine engine{&engineHost};
    BenchHost host;
    std::unique_ptr<CAlarmDlg> dialog;
};

LargeSite& Site()
{
    static LargeSite site;
    return site;
}

// The site, or none, the benchmark skipped with the reason, when the alarm centre was not made.
LargeSite* MadeSite(benchmark::State& state)
{
    LargeSite& site = Site();
    if (site.made)
        return &site;
    state.SkipWithError("the alarm centre was not made: build the program folder (resources, skins) first");
    return nullptr;
}

// The alarm list holds count motion alarms over the recorders' channels, keyed from firstKey on.
void ListMotionAlarms(CAlarmDlg& dialog, int count, int firstKey)
{
    dialog.alarms.clear();
    for (int i = 0; i < count; ++i) {
        tagAlarmInfo entry;
        std::snprintf(entry.devid, sizeof entry.devid, "%d", 2000 + i % kRecorders);
        entry.chlindex = i % 16;
        entry.alarmtype = 3;
        entry.alarmstate = 1;
        entry.kind = 3;
        entry.devtype = 1;
        entry.key = firstKey + i;
        std::wcscpy(entry.timetext, L"2026-12-12 11:00:00");
        dialog.alarms[entry.key] = entry;
    }
}

// The device view's entries made for the board, which is switched on but not laid out yet.
void FillBoard(CAlarmDlg& dialog)
{
    dialog.kindView = 0;
    dialog.tileBoard = 0;
    dialog.RebuildDeviceList();
    dialog.tileBoard = 1;
}

// The board's tiles that have a window: those of the current page.
int TileWindows(const CAlarmDlg& dialog)
{
    return static_cast<int>(dialog.boardTiles.size());
}

HWND BareList(DWORD style)
{
    HWND list = CreateWindowExW(0, WC_LISTVIEW, L"", WS_POPUP | LVS_REPORT | style, 0, 0, 720, 513, nullptr, nullptr,
                                nullptr, nullptr);
    for (int c = 0; c < 34; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<LPWSTR>(L"1");
        column.cx = 30;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    return list;
}

void SetImage(HWND list, int row, int column, int image)
{
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = column;
    item.iImage = image;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void InsertRow(HWND list, int row, const wchar_t* text, LPARAM data = 0)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(text);
    item.lParam = data;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void SetText(HWND list, int row, int column, const wchar_t* text)
{
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void RebuildDeviceInformationList(benchmark::State& state)
{
    LargeSite* made = MadeSite(state);
    if (made == nullptr)
        return;
    LargeSite& site = *made;
    for (auto _ : state) {
        site.dialog->kindView = 0;
        site.dialog->RebuildDeviceList();
        site.dialog->kindView = 1;
        site.dialog->RebuildDeviceList();
    }
    state.counters["rows"] = site.dialog->deviceInfoList.GetItemCount();
}
BENCHMARK(RebuildDeviceInformationList)->Unit(benchmark::kMillisecond);

// The same queries and inserts without the alarm centre: four rows and three queried cells per
// channel, one per input of each recorder; two rows per 32 zones and two queried cells per zone.
void ReferenceQueriesAndInserts(benchmark::State& state)
{
    LargeSite* made = MadeSite(state);
    if (made == nullptr)
        return;
    LargeSite& site = *made;
    HWND list = BareList(0);
    BYTE flag = 0;
    for (auto _ : state) {
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        for (int r = 0; r < kRecorders; ++r) {
            const std::string id = std::to_string(2000 + r);
            const int row = r * 4;
            for (int i = 0; i < 4; ++i) {
                InsertRow(list, row + i, i == 0 ? L"Recorder" : L"", row);
                SetText(list, row + i, 1, L"Moving Detect");
            }
            for (int c = 0; c < 16; ++c)
                for (int code : {1, 4, 3}) {
                    site.corvex->GetAlarmActive(id.c_str(), c, code, &flag, 1);
                    site.corvex->GetAlarmArmed(id.c_str(), c, code, &flag, 1);
                    SetImage(list, row + (code == 1 ? 1 : code == 4 ? 2 : 0), c + 2, flag ? 10 : 3);
                }
            for (int i = 0; i < 4; ++i) {
                site.corvex->GetAlarmActive(id.c_str(), i, 2, &flag, 1);
                site.corvex->GetAlarmArmed(id.c_str(), i, 2, &flag, 1);
                SetImage(list, row + 3, i + 2, flag ? 11 : 5);
            }
        }
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        for (int h = 0; h < kHosts; ++h) {
            const std::string id = "H-" + std::to_string(100 + h);
            for (int i = 0; i < 4; ++i) {
                InsertRow(list, h * 4 + i, i == 0 ? L"Panel" : L"", h * 4);
                SetText(list, h * 4 + i, 1, i % 2 == 0 ? L"Arm" : L"ByPass(1)");
            }
            for (int z = 0; z < 64; ++z) {
                site.corvex->GetAlarmActive(id.c_str(), z, 2, &flag, 2);
                site.corvex->GetAlarmArmed(id.c_str(), -1, 2, &flag, 2);
                SetImage(list, h * 4 + 2 * (z / 32), z % 32 + 2, flag ? 11 : 5);
                site.corvex->GetAlarmHostArmed(id.c_str(), z, -1, &flag);
                SetImage(list, h * 4 + 2 * (z / 32) + 1, z % 32 + 2, flag ? 20 : 21);
            }
        }
    }
    DestroyWindow(list);
}
BENCHMARK(ReferenceQueriesAndInserts)->Unit(benchmark::kMillisecond);

void FilterTenThousandAlarms(benchmark::State& state)
{
    LargeSite* made = MadeSite(state);
    if (made == nullptr)
        return;
    LargeSite& site = *made;
    ListMotionAlarms(*site.dialog, kAlarms, 1);
    for (auto _ : state)
        site.dialog->FilterAlarmList(0);
    state.counters["rows"] = site.dialog->alarmList.GetItemCount();
}
BENCHMARK(FilterTenThousandAlarms)->Unit(benchmark::kMillisecond);

void ReferenceOwnerDrawnInserts(benchmark::State& state)
{
    HWND list = BareList(LVS_OWNERDRAWFIXED);
    const wchar_t* event = L"Alarm(Motion Detect)! Histology: Zone 1, Device: Recorder 1, Channel: Camera 1";
    for (auto _ : state) {
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
        for (int i = 0; i < kAlarms; ++i) {
            InsertRow(list, 0, L"1");
            SetText(list, 0, 3, L"NoAlarmConfirm");
            SetText(list, 0, 2, L"2026-12-12 11:00:00");
            SetText(list, 0, 4, event);
        }
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    }
    DestroyWindow(list);
}
BENCHMARK(ReferenceOwnerDrawnInserts)->Unit(benchmark::kMillisecond);

// The device alarm board over the same site: LayoutAlarmBoard reads the armed and active state of
// every kind tile (10,500 entries of recorders and zones) and places the summary tiles; the
// reference makes the same queries alone. The board's windows exist for the current page only.
void LayoutBoardOfLargeSite(benchmark::State& state)
{
    LargeSite* made = MadeSite(state);
    if (made == nullptr)
        return;
    LargeSite& site = *made;
    FillBoard(*site.dialog);
    for (auto _ : state)
        site.dialog->LayoutAlarmBoard();
    state.counters["entries"] = static_cast<double>(site.dialog->entries.size());
    state.counters["windows"] = TileWindows(*site.dialog);
    state.counters["pages"] = site.dialog->boardPageCount;
}
BENCHMARK(LayoutBoardOfLargeSite)->Unit(benchmark::kMillisecond);

void ReferenceBoardQueries(benchmark::State& state)
{
    LargeSite* made = MadeSite(state);
    if (made == nullptr)
        return;
    LargeSite& site = *made;
    BYTE flag = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRecorders; ++r) {
            const std::string id = std::to_string(2000 + r);
            for (int c = 0; c < 16; ++c)
                for (int code : {3, 4, 1}) {
                    site.corvex->GetAlarmArmed(id.c_str(), c, code, &flag, 1);
                    site.corvex->GetAlarmActive(id.c_str(), c, code, &flag, 1);
                }
            for (int i = 0; i < 4; ++i) {
                site.corvex->GetAlarmArmed(id.c_str(), i, 2, &flag, 1);
                site.corvex->GetAlarmActive(id.c_str(), i, 2, &flag, 1);
            }
        }
    }
}
BENCHMARK(ReferenceBoardQueries)->Unit(benchmark::kMillisecond);

// Timer 3's work for a full page of summary tiles, against the same queries for the same recorders.
void UpdateTileCountsOfAPage(benchmark::State& state)
{
    LargeSite* made = MadeSite(state);
    if (made == nullptr)
        return;
    LargeSite& site = *made;
    FillBoard(*site.dialog);
    site.dialog->LayoutAlarmBoard();
    for (auto _ : state)
        site.dialog->UpdateTileCounts();
    state.counters["tiles"] = TileWindows(*site.dialog);
}
BENCHMARK(UpdateTileCountsOfAPage)->Unit(benchmark::kMicrosecond);

void ReferenceCountQueries(benchmark::State& state)
{
    LargeSite* made = MadeSite(state);
    if (made == nullptr)
        return;
    LargeSite& site = *made;
    // The page's summary tiles are those of the first recorders in list order.
    std::vector<std::string> ids;
    for (const CAlarmDlg::tagBoardTile& tile : site.dialog->boardTiles)
        if (tile.kind == DEVINFO_DEVICE)
            ids.push_back(tile.id);
    BYTE flag = 0;
    for (auto _ : state)
        for (const std::string& id : ids) {
            for (int c = 0; c < 16; ++c)
                for (int code : {1, 3, 4}) {
                    site.corvex->GetAlarmArmed(id.c_str(), c, code, &flag, 1);
                    site.corvex->GetAlarmActive(id.c_str(), c, code, &flag, 1);
                }
            for (int i = 0; i < 4; ++i) {
                site.corvex->GetAlarmArmed(id.c_str(), i, 2, &flag, 1);
                site.corvex->GetAlarmActive(id.c_str(), i, 2, &flag, 1);
            }
        }
    state.counters["recorders"] = static_cast<double>(ids.size());
}
BENCHMARK(ReferenceCountQueries)->Unit(benchmark::kMicrosecond);

// The intake: device alarms arriving through the dispatcher's entry with the alarm list on screen,
// with 1,000 and with 20,000 alarms listed already. The cost of an alarm must not grow with the
// alarms listed (nor with the devices, nor with the relations configured: every channel has one
// here); the reference is the same rows added to a bare owner-drawn list. One batch of alarms per
// run, on start-and-stop pairs over every recorder's channels.
void AlarmIntake(benchmark::State& state)
{
    LargeSite* made = MadeSite(state);
    if (made == nullptr)
        return;
    LargeSite& site = *made;
    const int listed = static_cast<int>(state.range(0));
    constexpr int kBatch = 4000;
    CAlarmDlg& dialog = *site.dialog;
    dialog.kindView = 0;
    dialog.tileBoard = 0;
    dialog.RebuildDeviceList();
    ListMotionAlarms(dialog, listed, 10000000);  // keys clear of those new alarms take
    dialog.FilterAlarmList(0);
    std::vector<LogicCommand> records;
    for (int i = 0; i < kBatch; ++i) {
        LogicCommand record = MakeLogicCommand(LOGIC_CMD_DEVICE_ALARM);
        std::snprintf(record.deviceId, sizeof record.deviceId, "%d", 2000 + (i / 2) % kRecorders);
        record.value = 3;                // motion
        record.channel = i % 2 ? 2 : 1;  // start, then stop
        record.wide32 = (i / 2 / kRecorders) % 16;
        record.wide40 = 1;
        records.push_back(record);
    }
    double perAlarm = 0;
    for (auto _ : state) {
        const double from = ThreadCpuSeconds();
        for (const LogicCommand& record : records)
            DispatchAlarmCentreEvent(&dialog, record, 1765537200);
        perAlarm = (ThreadCpuSeconds() - from) / kBatch;
    }
    HWND list = BareList(LVS_OWNERDRAWFIXED);
    const wchar_t* event = L"Alarm(Motion Detect)! Histology: Zone 1, Device: Recorder 1, Channel: Camera 1";
    const double reference = MedianThreadCpuSeconds(
                                 [&] {
                                     SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
                                     for (int i = 0; i < 500; ++i) {
                                         InsertRow(list, i, L"1");
                                         SetText(list, i, 3, L"NoAlarmConfirm");
                                         SetText(list, i, 2, L"2026-12-12 11:00:00");
                                         SetText(list, i, 4, event);
                                     }
                                 },
                                 5) /
                             500;
    DestroyWindow(list);
    state.counters["us_per_alarm"] = perAlarm * 1e6;
    state.counters["alarms_per_s"] = perAlarm > 0 ? 1 / perAlarm : 0;
    state.counters["row_insert_us"] = reference * 1e6;
    state.counters["ratio"] = reference > 0 ? perAlarm / reference : 0;
    state.counters["rows"] = dialog.alarmList.GetItemCount();
}
BENCHMARK(AlarmIntake)->Arg(1000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Showing the alarm centre as the bottom tool bar's button does (ResetView, then the window shown
// and its messages handled, paint included), on the demonstration site and on a generated site of
// 10,000 devices and 100,000 channels, alternately in one run. The first show of each builds the
// tree and lists; the figure is the median of the shows after it, each after the window was hidden,
// and the reference is the demonstration site's show measured beside it.
struct ShowSite : LoggedInSite {
    ShowSite(const char* name, bool large)
        : LoggedInSite(std::string("alarmshow-") + name, [large](const std::filesystem::path& folder) {
              if (large)
                  WriteGeneratedSite(folder.string(), GeneratedSite{});
              else
                  std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/Site.xml",
                                             folder / "Site.xml");
          })
    {
        host.corvex = corvex;
        host.cache = cache.get();
        host.engine = &engine;
        SetOrgTreeEnvironment(cache.get(), corvex, 0);
        dialog = std::make_unique<CAlarmDlg>(host, nullptr);
        made = dialog->Create(nullptr) && dialog->GetSafeHwnd() != nullptr;
    }
    ~ShowSite()
    {
        if (dialog && dialog->GetSafeHwnd() != nullptr)
            dialog->DestroyWindow();
        dialog.reset();
        SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
        cache.reset();
        source.reset();
        DeleteCorvex(corvex);
        std::filesystem::remove_all(folder);
    }

    static void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // CPU seconds of one show, from the button to the painted window; hidden again afterwards.
    double Show()
    {
        SetOrgTreeEnvironment(cache.get(), corvex, 0);
        Pump();
        const double from = ThreadCpuSeconds();
        dialog->ResetView();
        dialog->SetWindowPos(&CWnd::wndTop, 0, 0, 1024, 768, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        dialog->UpdateWindow();
        Pump();
        const double seconds = ThreadCpuSeconds() - from;
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1099, BN_CLICKED), 0);  // its hide button
        Pump();
        return seconds;
    }

    bool made = false;
    QuietEngineHost engineHost;
    CAlarmEngine engine{&engineHost};
    BenchHost host;
    std::unique_ptr<CAlarmDlg> dialog;
};

void ShowAlarmCentreAtTenThousandDevices(benchmark::State& state)
{
    if (!MadeSite(state))  // the program folder's resources and skins, registered once
        return;
    // The window system keeps the memory of the last window let go of for the next that fits it:
    // an earlier repetition's alarm centre would serve one first show and not the other. This
    // window holds it, so that both first shows draw on fresh memory, as the program's one does.
    HWND holder = CreateWindowExW(0, L"STATIC", L"holder", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                                  nullptr);
    ShowSite demo("demo", false);
    ShowSite large("large", true);
    if (!demo.made || !large.made) {
        DestroyWindow(holder);
        state.SkipWithError("the alarm centre was not made");
        return;
    }
    const double demoFirst = demo.Show();
    const double largeFirst = large.Show();
    DestroyWindow(holder);
    std::vector<double> demoShows, largeShows;
    for (auto _ : state)
        for (int i = 0; i < 5; ++i) {
            demoShows.push_back(demo.Show());
            largeShows.push_back(large.Show());
        }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double demoShow = median(demoShows);
    const double largeShow = median(largeShows);
    state.counters["demo_show_ms"] = demoShow * 1e3;
    state.counters["large_show_ms"] = largeShow * 1e3;
    state.counters["ratio"] = demoShow > 0 ? largeShow / demoShow : 0;
    state.counters["demo_first_ms"] = demoFirst * 1e3;
    state.counters["large_first_ms"] = largeFirst * 1e3;
    state.counters["large_rows"] = large.dialog->deviceInfoList.GetItemCount();
}
BENCHMARK(ShowAlarmCentreAtTenThousandDevices)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes before the thread's window system does.
    if (Site().dialog)
        Site().dialog->DestroyWindow();
    Site().dialog.reset();
    std::filesystem::remove_all(Site().folder);
    return 0;
}

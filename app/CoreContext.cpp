/*
 * Brings up the program's shared context and takes it down again. The device-logic library comes
 * first, and the alarm engine, task runner and record plans start only when its interface exists;
 * the destructor stops these workers before it destroys that interface. Events from the library,
 * the engine and the runner become LogicCommand records in the hidden window's queue, whereas
 * messages of the administration library are handled directly in OnSetvaneMessage. That library
 * opens in two steps, BeginSetvane and then OpenSetvane, with its store read on another thread in
 * between. One sound record and one pop-up table are shared by the windows that use them.
 */
#include "CoreContext.h"

#include "ColorSettings.h"
#include "ContextRecordPlan.h"
#include "ContextTaskRunner.h"
#include "DisplayFileLog.h"
#include "EventDispatch.h"
#include "LibraryText.h"
#include "InitLanguage.h"
#include "ManageDlg.h"
#include "ModulePath.h"
#include "VelaVideoMonitorApp.h"
#include "WorkAhead.h"
#include "corvex/EventRecords.h"

#include "devices/DeviceTreeServices.h"
#include "devices/OrganizationTreeFill.h"
#include "playback/PlaybackDlg.h"
#include "playback/SliceAnalyseDlg.h"

#include "win/Files.h"
#include "win/Gdi.h"
#include "win/ImageList.h"
#include "win/Resources.h"
#include "win/User.h"
#include "win/Utf.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Set at the top of the constructor and cleared at the end of the destructor's body, so callbacks
// arriving in between reach this object through GetCoreContext. A further CCoreContext leaves it
// pointing at the first.
CCoreContext* context = nullptr;

// The device ids the current-sound record can hold: 31 characters and the terminating zero.
constexpr std::size_t kSoundDeviceIdMax = sizeof(tagCurrentSound::deviceId) - 1;

// The limit leaves room for the terminating zero: an id of 31 characters passes, one of 32 is
// refused, and so is null.
bool FitsSoundDeviceId(const char* deviceId)
{
    return deviceId != nullptr && std::strlen(deviceId) <= kSoundDeviceIdMax;
}

// The folder exists or is created (one level).
void EnsureContextFolder(const CString& path)
{
    // Only the last folder of the path is created, so a caller needing nested folders must go from
    // the outer to the inner one. The result is not reported.
    if (_waccess(path.GetString(), 0) != 0)
        CreateDirectoryW(path.GetString(), nullptr);
}

} // namespace

// The position in this table is the image index, so an entry may not be moved or removed without
// changing what later indices show. Repeated ids are needed for the same reason: 1005 stands at
// index 0 and again at index 34. The last entry is index 60, and the host type icons follow from
// 61.
const UINT kDeviceTreeIconIds[kDeviceTreeIconCount] = {
    1005, 1006, 1007, 1034, 1008, 1009, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020,
    1028, 1029, 1030, 1031, 1032, 1033, 152,  151,  155,  156,  153,  154,  158,  159,  141,  140,
    143,  142,  1005, 1006, 1027, 1021, 1022, 1023, 1024, 1025, 1026, 1019, 1020, 1028, 144,  1007,
    1034, 1006, 1027, 1027, 1007, 1034, 1006, 1007, 1034, 1006, 1019, 1020, 1028,
};

CorvexLibrary LinkedCorvexLibrary()
{
    return CorvexLibrary{&InitCorvex, &CreateCorvex, &DeleteCorvex, &UnInitCorvex};
}

CCoreContext::CCoreContext(const CorvexLibrary& corvexLibrary) : library(corvexLibrary)
{
    // Registration comes before any worker starts: the callbacks below call GetCoreContext, which
    // would construct a second context if it still found null here.
    if (context == nullptr)
        context = this;

    // Without the library nothing of the program works: the start-up stops with this text.
    if (library.init == nullptr || library.init() < 0) {
        corvexError = L"The device-logic library could not be initialised.";
    } else {
        corvex = library.create != nullptr ? library.create() : nullptr;
        if (corvex == nullptr) {
            corvexError = L"The device-logic library could not create its interface.";
            // The successful init is undone here because the destructor calls uninit only while
            // corvex is set, and this branch leaves it null.
            if (library.uninit != nullptr)
                library.uninit();
        } else {
            // The callback and the cache's source are in place before the workers start further
            // down, so events raised by their work already have a queue to go to.
            corvex->SetEventCallback(&CorvexEventCallback, nullptr);
            organizationSource = std::make_unique<CorvexOrganizationSource>(corvex);
            organizationCache.SetSource(organizationSource.get());
        }
    }

    const tagModulePath path = GetModulePathInfo();
    programFolder = path.folder;
    configPath = programFolder + L"VSoft_Config.ini";
    alarmFolder = programFolder + L"\\Alarm\\";

    if (corvex != nullptr) {
        // The alarm folder must be filled in by now, as the engine receives its path at the start.
        // Without the interface neither the engine nor the runner starts, and corvexError tells
        // the caller why.
        alarmEngine.Start(alarmFolder.GetString(), &AlarmEngineNotify);
        StartContextTaskRunner(*this);
    }
    CreateFonts();
    CreateDeviceTreeIcons();

    // The device tree fills from this context's cache and library, draws the context's icons and
    // takes its colours from the "MainWindow" section of the colour file.
    const CVelaVideoMonitorApp* app = GetVelaApp();
    SetOrgTreeEnvironment(&organizationCache, corvex, app != nullptr ? _wtoi(app->settings.treeLevel) : 0);
    SetDeviceTreeImageList(&deviceTreeIcons);
    // The colour starts as zeros, so a key for which the reader leaves rgb untouched comes out
    // black. The lambda captures nothing and reports success for whatever key it is asked.
    SetDeviceTreeColourReader([](const wchar_t* key, COLORREF& colour) {
        RgbColor rgb{};
        ReadRgbFromIni(L"MainWindow", key, rgb);
        colour = RGB(rgb.red, rgb.green, rgb.blue);
        return true;
    });
    if (corvex != nullptr)
        StartContextRecordPlans(*this);
}

// Stops the workers but keeps the interface, the cache and the window slots, unlike the
// destructor, which goes through the same stops again. StopContextTaskRunner allows this, since it
// does nothing to a runner that is already gone.
void CCoreContext::StopLibraryWork()
{
    // The runner's thread posts through the device-logic library, so it stops first.
    StopContextTaskRunner(*this);
    StopContextRecordPlans(*this);
    alarmEngine.Stop();
    if (corvex != nullptr)
        corvex->Shutdown();
}

CCoreContext::~CCoreContext()
{
    // The runner's thread posts through the device-logic library, so it stops first.
    StopContextTaskRunner(*this);
    StopContextRecordPlans(*this);
    // The device tree holds pointers to this context's icon list and cache, so both are withdrawn
    // before those members are destroyed.
    SetDeviceTreeImageList(nullptr);
    SetOrgTreeEnvironment(nullptr, static_cast<ICorvex*>(nullptr), 0);
    // The reading thread uses the handle in setvaneOpening, so it must finish before the handle is
    // closed. The future is valid only when BeginSetvane ran and OpenSetvane has not yet taken the
    // result.
    if (setvaneRead.valid())
        setvaneRead.wait();
    for (VELA_CONFIG_HANDLE handle : {setvaneHandle, setvaneOpening})
        if (handle != nullptr)
            Vela_Config_Close(handle);
    setvaneHandle = setvaneOpening = nullptr;
    // The engine asks this context for its interface through Corvex(), so it stops before that
    // interface is destroyed below.
    alarmEngine.Stop();

    for (HFONT& font : fonts) {
        if (font != nullptr)
            DeleteObject(font);
        font = nullptr;
    }
    if (corvex != nullptr) {
        corvex->Shutdown();
        // The source was built over corvex, so the cache lets go of it before the interface is
        // destroyed. The order after that is fixed too: destroy the interface, then uninit the
        // library that made it.
        organizationCache.SetSource(nullptr);
        if (library.destroy != nullptr)
            library.destroy(corvex);
        if (library.uninit != nullptr)
            library.uninit();
        corvex = nullptr;
    }
    deviceTreeIcons.DeleteImageList();
    if (context == this)
        context = nullptr;
}

void CCoreContext::CreateFonts()
{
    constexpr DWORD kCharacterOutputPrecision = 2;
    constexpr DWORD kCharacterClipPrecision = 1;
    struct FontSpec {
        int height, width, weight;
    };
    // The order is the one Fonts() hands out: index 0 small, 1 normal, 2 narrow. The second and
    // third share height 12 and weight 300 and differ only in width, 7 against 5.
    static constexpr FontSpec specs[3] = {{10, 8, 100}, {12, 7, 300}, {12, 5, 300}};
    for (int i = 0; i < 3; ++i)
        fonts[i] = CreateFont(specs[i].height, specs[i].width, 0, 0, specs[i].weight, FALSE, FALSE, FALSE,
                              ANSI_CHARSET, kCharacterOutputPrecision, kCharacterClipPrecision, DEFAULT_QUALITY, 0x20,
                              L"MS Shell Dlg");
}

void CCoreContext::CreateDeviceTreeIcons()
{
    // Without a list there is nothing to add to, so the context goes on with no tree icons.
    if (!deviceTreeIcons.Create(16, 16, 0xFF, 1, 1))
        return;
    HINSTANCE resources = GetModuleHandleForResources();
    for (UINT id : kDeviceTreeIconIds) {
        HICON icon = LoadIconW(resources, MAKEINTRESOURCEW(id));
        // A missing icon leaves a blank image, so that every later index still names its icon.
        if (icon == nullptr || deviceTreeIcons.Add(icon) < 0)
            deviceTreeIcons.SetImageCount(static_cast<UINT>(deviceTreeIcons.GetImageCount() + 1));
    }
}

int CCoreContext::PostLogicCommand(const LogicCommand& record)
{
    if (corvex != nullptr)
        corvex->PostCommand(&record);
    return 0;
}

BOOL CCoreContext::CreateMsgWnd(CWnd* owner)
{
    // The window is a child of the frame (the framework's window creation adds WS_CHILD), so
    // it lives exactly as long as the frame does.
    const RECT empty{0, 0, 0, 0};
    const BOOL created = msgWnd.Create(nullptr, nullptr, WS_OVERLAPPEDWINDOW, empty, owner, kMsgWndControlId);
    if (created)
        msgWnd.ShowWindow(SW_HIDE);
    return created;
}

void CCoreContext::RegisterPopupWindow(HWND window)
{
    if (window == nullptr)
        return;
    // Takes the lowest free slot: with mask binary 101, slot 1 is free and the mask becomes 111.
    // The table does not look for duplicates, so a window registered twice holds two slots.
    for (int i = 0; i < kPopupTableSize; ++i) {
        if ((popupMask & (1u << i)) == 0) {
            popupWindows[i] = window;
            popupMask |= 1u << i;
            return;
        }
    }
}

void CCoreContext::ForgetPopupWindow(HWND window)
{
    // The loop runs through the whole table instead of stopping at the first match, which also
    // clears a window that was registered more than once.
    for (int i = 0; i < kPopupTableSize; ++i) {
        if ((popupMask & (1u << i)) != 0 && popupWindows[i] == window) {
            popupWindows[i] = nullptr;
            popupMask &= ~(1u << i);
        }
    }
}

// Hiding also empties the table, so a window has to register again before the next call can hide
// it.
void CCoreContext::HidePopupWindows()
{
    for (int i = 0; i < kPopupTableSize; ++i) {
        if ((popupMask & (1u << i)) != 0 && popupWindows[i] != nullptr)
            ShowWindow(popupWindows[i], SW_HIDE);
        popupWindows[i] = nullptr;
    }
    popupMask = 0;
}

void CCoreContext::PostAlarmItem(const tagAlarmCmd& item)
{
    alarmEngine.PostAlarmItem(item);
}

bool CCoreContext::IsDeviceListReady()
{
    return deviceListReceived != 0;
}

void CCoreContext::SetRecordPlanEditing(bool raised)
{
    // The flag is stored before the service is woken, so the pass that follows the wake-up reads
    // the new value.
    recordPlanEditing = raised;
    // The record-plan scheduler sleeps between passes: a change of the flag wakes it.
    if (RecordPlanService* service = recordPlanService.load())
        service->EditingChanged();
}

int CCoreContext::IsAlarmRecordTime(const char* deviceId, int recordType, int channel)
{
    // The pointer is loaded once, so the null test and the call use the same value even if the
    // slot is emptied on another thread in between. With no service the answer is 0.
    RecordPlanService* service = recordPlanService.load();
    return service != nullptr ? service->IsAlarmRecordTime(deviceId, recordType, channel) : 0;
}

int CCoreContext::QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status)
{
    return organizationCache.GetChannelStreamStatus(deviceId, channel, 1, status);
}

int CCoreContext::SetChannelMarkTime(const char* deviceId, int channel, std::int64_t time)
{
    if (channel < 0)
        return -1;
    return organizationCache.SetChannelMarkTime(channel, deviceId, 1, time);
}

std::wstring CCoreContext::TranslateText(const wchar_t* key)
{
    return CInitLanguage::GetInstance()->TranslateText(key != nullptr ? key : L"").GetString();
}

int CCoreContext::QueryChannelAlarmStates(const char* deviceId, int channel, int sourceKind,
                                          ChannelAlarmArmFlags& flags)
{
    if (corvex == nullptr)
        return -1;
    bool answered = false;
    // A field is written only when its query returns 0, so a failed query leaves the caller's old
    // value there. Callers that need a known value must preset the record. One successful query is
    // enough for the final result of 1.
    auto ask = [&](int alarmType, int kind, std::int32_t& field) {
        BYTE armed = 0;
        if (corvex->GetAlarmArmed(deviceId, channel, alarmType, &armed, kind) == 0) {
            field = armed != 0 ? 1 : 0;
            answered = true;
        }
    };
    ask(1, sourceKind, flags.type1);
    ask(3, sourceKind, flags.type3);
    ask(4, sourceKind, flags.type4);
    ask(2, sourceKind, flags.type2);
    // Kind 2 additionally asks for the host's state. If that query fails, control drops to the
    // last line, where the result rests on the four queries above.
    if (sourceKind == 2) {
        BYTE armed = 0;
        if (corvex->GetAlarmHostArmed(deviceId, channel, -1, &armed) == 0) {
            flags.hostArmed = armed != 0 ? 1 : 0;
            return 1;
        }
    } else if (sourceKind == 3) {
        // The position of a code is its index in flags.idms, so this order must match the one the
        // header gives: code 100 goes to 0, 200 to 9, 300 to 21 and 401 to 24.
        static constexpr int codes[25] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 202, 203,
                                          204, 205, 206, 207, 208, 209, 210, 211, 300, 301, 400, 401};
        for (int i = 0; i < 25; ++i)
            ask(codes[i], 3, flags.idms[i]);
    }
    return answered ? 1 : -1;
}

bool CCoreContext::IsSoundOpen(const char* deviceId, int channel, int kind) const
{
    // A cleared record has on at 0, so it matches nothing, not even an empty device id with
    // channel 0 and kind 0.
    return currentSound.on != 0 && deviceId != nullptr && std::strcmp(currentSound.deviceId, deviceId) == 0 &&
           currentSound.channel == channel && currentSound.kind == kind;
}

// Returns 0 at once when this very sound is already on. Otherwise the old sound is stopped first,
// so a failed open leaves the record cleared and no sound marked as on.
int CCoreContext::OpenSound(int windowId, const char* deviceId, int channel, int kind)
{
    // A device id the record cannot hold would leave a sound that can never be found again.
    if (windowId == 0 || !FitsSoundDeviceId(deviceId))
        return -1;
    if (IsSoundOpen(deviceId, channel, kind))
        return 0;
    StopCurrentSound();
    if (corvex == nullptr)
        return -1;
    const int result = corvex->OpenSound(windowId);
    if (result != -1) {
        // Clearing the whole record first supplies the terminating zero, since the copy below
        // takes only the characters. The length was checked on entry, so at least one zero byte
        // remains.
        std::memset(&currentSound, 0, sizeof(currentSound));
        std::memcpy(currentSound.deviceId, deviceId, std::strlen(deviceId));
        currentSound.channel = channel;
        currentSound.kind = kind;
        currentSound.on = 1;
    }
    return result;
}

void CCoreContext::StopCurrentSound()
{
    // The playback page mutes its own volume bar; the slice analysis empties its own.
    CPlaybackDlg* playbackDlg = GetWindow<CPlaybackDlg>();
    if (currentSound.kind == SOUND_PLAYBACK && playbackDlg != nullptr && playbackDlg->GetSafeHwnd() != nullptr) {
        // The page gets a copy, one byte longer and always terminated, so the text stays intact
        // even if the record is cleared while the page mutes its sound.
        char deviceId[sizeof currentSound.deviceId + 1] = {};
        std::memcpy(deviceId, currentSound.deviceId, sizeof currentSound.deviceId);
        playbackDlg->MuteChannelSound(deviceId, currentSound.channel);
    }
    CSliceAnalyseDlg* sliceAnalyseDlg = GetWindow<CSliceAnalyseDlg>();
    if (currentSound.kind == SOUND_SLICE && sliceAnalyseDlg != nullptr && sliceAnalyseDlg->GetSafeHwnd() != nullptr)
        sliceAnalyseDlg->ClearSoundMark();
    // The pages are told before this point because both tests above read kind, which becomes 0
    // here. The library's close is called even when no sound was marked as on.
    std::memset(&currentSound, 0, sizeof(currentSound));
    if (corvex != nullptr)
        corvex->CloseSound();
}

// Closes the sound only for the caller that owns it: if another channel or kind has taken over,
// the call does nothing. Unlike StopCurrentSound it does not notify the playback or slice page.
void CCoreContext::CloseSound(int kind, const char* deviceId, int channel)
{
    if (deviceId == nullptr || !IsSoundOpen(deviceId, channel, kind))
        return;
    if (corvex != nullptr)
        corvex->CloseSound();
    std::memset(&currentSound, 0, sizeof(currentSound));
}

// Looks at the channel's streams under flag 1 and then flag 0, and keeps the sound as soon as one
// of them has state 1. If no stream does, or both lists are empty, the sound is stopped.
void CCoreContext::CheckSoundChannel()
{
    if (currentSound.on == 0)
        return;
    for (int streamFlag : {1, 0}) {
        std::vector<LogicStreamInfo> streams;
        organizationCache.GetChannelStreams(currentSound.deviceId, currentSound.channel, streamFlag, streams);
        for (const LogicStreamInfo& stream : streams)
            if (stream.state == 1)
                return;
    }
    StopCurrentSound();
}

void CCoreContext::LoadHostTypeIcons(const CString& folder, const CString& typeList)
{
    std::vector<CString> types;
    int start = 0;
    for (;;) {
        // Splits at each bar: "a|b" gives a and b, while "a||b" gives an empty type in the middle
        // that still uses up an index. A bar at the very end adds nothing.
        const int bar = typeList.Find(L'|', start);
        if (bar < 0) {
            if (start < typeList.GetLength())
                types.push_back(typeList.Mid(start));
            break;
        }
        types.push_back(typeList.Mid(start, bar - start));
        start = bar + 1;
    }
    // Each type owns one fixed index, so the third in the list is at 63 whether or not its file
    // loaded.
    int index = kFirstHostTypeIcon;
    for (const CString& type : types) {
        const CString file = folder + L"Host_" + type + L".ico";
        HICON icon = static_cast<HICON>(
            LoadImageW(nullptr, file.GetString(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        const bool loaded = icon != nullptr;
        // A type without an icon file takes the default by design; one whose file is there but
        // cannot be read is damage.
        if (!loaded && GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES)
            LogUnreadableDisplayFile(file);
        if (!loaded)
            icon = LoadIconW(GetModuleHandleForResources(), MAKEINTRESOURCEW(kDefaultHostIconId));
        // An index that is already there is replaced, so calling this again with a new list
        // overwrites the icons instead of appending. Images beyond a shorter new list stay as they
        // were.
        const bool added = index < deviceTreeIcons.GetImageCount() ? deviceTreeIcons.Replace(index, icon) >= 0
                                                                   : deviceTreeIcons.Add(icon) >= 0;
        // An icon that could not be taken leaves a blank image, so that the next type keeps its index.
        if (!added && index >= deviceTreeIcons.GetImageCount())
            deviceTreeIcons.SetImageCount(static_cast<UINT>(index + 1));
        // An icon loaded from a file belongs to the caller and must be destroyed once the list has
        // its copy. The default from LoadIconW is a shared resource and must not be.
        if (loaded)
            DestroyIcon(icon);
        ++index;
    }
}

// Does nothing while a handle is opening or open, so it may be called early and again from
// OpenSetvane. After a failed open both handles are null, and the next call tries again.
void CCoreContext::BeginSetvane()
{
    if (setvaneOpening != nullptr || setvaneHandle != nullptr)
        return;
    const CString admin = programFolder + L"admin";
    // The admin folder has to come first, because each call creates a single level and the two
    // subfolders lie inside it.
    EnsureContextFolder(admin);
    EnsureContextFolder(admin + L"\\Pic");
    EnsureContextFolder(admin + L"\\xml");
    if (Vela_Config_Open(&setvaneOpening) < 0) {
        setvaneOpening = nullptr;
        return;
    }
    // Nothing else calls the library on this handle until OpenSetvane has taken the read.
    setvaneRead = std::async(std::launch::async, [handle = setvaneOpening, path = LibraryText(admin)] {
        GiveWayToTheStart();
        return Vela_Config_SetPath(handle, path.c_str());
    });
}

bool CCoreContext::OpenSetvane()
{
    BeginSetvane();
    if (setvaneOpening == nullptr)
        return false;
    // Waits until the reading thread is done with the handle, which permits the other library
    // calls below. It also empties the future, so the destructor has nothing left to wait for.
    const int read = setvaneRead.get();
    // The handle moves rather than being copied, so the destructor closes it once. This happens
    // before the later checks can fail, and a start that ends there still has it closed. A second
    // OpenSetvane finds setvaneOpening null and returns false.
    setvaneHandle = std::exchange(setvaneOpening, nullptr);
    if (corvex != nullptr)
        corvex->SetAdminDataPath(LibraryText(programFolder + L"admin").c_str());
    if (Vela_Config_SetSQLite(setvaneHandle, localDatabase) < 0)
        return false;
    // A file that is there but cannot be read (damaged, or nested too deep to parse) ends the
    // start: logging in over an empty store would lose it. A missing store is told at the login.
    if (read == VELA_CONFIG_STORE_DAMAGED)
        return false;
    // The callback is set only after setvaneHandle holds the handle, because OnSetvaneMessage
    // drops messages whose handle differs from it.
    Vela_Config_SetMsgCallback(setvaneHandle, &SetvaneMessageCallback, nullptr);
    Vela_Config_SetCSCharCallback(setvaneHandle, &SetvaneTranslateText, &SetvaneTranslateDialog);

    AdminSystemParam parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    Vela_Config_GetSystemParam(setvaneHandle, &parameters);
    const int enabled = parameters.mode == 1 ? 1 : 0;
    if (corvex != nullptr) {
        for (int i = 0; i < 6; ++i) {
            // The extra byte keeps the address terminated even when the text fills its whole
            // field. All six entries are handed over whatever the mode; only mode 1 passes them as
            // enabled.
            char address[sizeof(parameters.serverAddress[i]) + 1] = {};
            std::memcpy(address, parameters.serverAddress[i], sizeof(parameters.serverAddress[i]));
            corvex->SetServerEntry(address, parameters.serverFirst[i], parameters.serverSecond[i], i, 5, enabled);
        }
    }
    return true;
}

int LanDeviceKindNumber(const char* kindText)
{
    // The comparison is exact and case-sensitive. Null, empty and unlisted texts fall through to
    // 8, the same number as "vl".
    static constexpr struct {
        const char* text;
        int number;
    } kinds[] = {{"dahua", 1}, {"hik", 2}, {"dali", 6}, {"vl", 8}, {"xm", 9}, {"bk", 10}, {"qy", 11}, {"tvt", 12}};
    if (kindText != nullptr)
        for (const auto& kind : kinds)
            if (std::strcmp(kind.text, kindText) == 0)
                return kind.number;
    return 8;
}

void CCoreContext::HandLanDevices(const char* kindText)
{
    if (corvex == nullptr)
        return;
    const int found = corvex->SearchLanDevices(kindText);
    if (found < 1)
        return;
    // The byte count below is an int, so a count whose product with the entry size would overflow
    // is dropped before the multiplication.
    if (static_cast<std::size_t>(found) > std::numeric_limits<int>::max() / kLanDeviceEntrySize)
        return;
    const int bytes = found * kLanDeviceEntrySize;
    // The buffer starts as zeros, so an entry the library does not fill in is passed on as zeros
    // rather than as leftover memory.
    std::vector<BYTE> entries(static_cast<std::size_t>(bytes), 0);
    corvex->GetLanDevices(kindText, entries.data(), found);
    Vela_Config_GetDevInfo(setvaneHandle, LanDeviceKindNumber(kindText), entries.data(), bytes);
}

void CCoreContext::OnSetvaneMessage(VELA_CONFIG_HANDLE handle, int size, const void* data, int type)
{
    // Only messages for the handle now in use are taken; one that comes before OpenSetvane has
    // stored it, or that carries null, is ignored.
    if (handle != setvaneHandle || handle == nullptr)
        return;
    switch (type) {
    case VELA_CONFIG_MSG_DEVICE_RECORD:
        if (CManageDlg* manageDlg = GetWindow<CManageDlg>())
            manageDlg->OnAdminDeviceRecord(data, size);
        break;
    case VELA_CONFIG_MSG_MAP_CHANGED:
        PostLogicCommand(MakeLogicCommand(LOGIC_CMD_MAP_CONFIG_CHANGED));
        break;
    case VELA_CONFIG_MSG_TVWALL_CHANGED:
        PostLogicCommand(MakeLogicCommand(LOGIC_CMD_TVWALL_CONFIG_CHANGED));
        break;
    case VELA_CONFIG_MSG_DEVICE_LIST: {
        if (corvex == nullptr)
            break;
        // The count comes from the byte size by whole division, so an incomplete record at the end
        // is left out. Null data or a size of zero or less counts as an empty list.
        const int count = (data != nullptr && size > 0) ? size / static_cast<int>(sizeof(AdminDeviceRecord)) : 0;
        if (count == 0) {
            // An empty list is still reported, with a null entry. A single record would pass the
            // same index 0 and last index 0, so the null pointer is what tells the two apart.
            corvex->SetDeviceEntry(nullptr, 0, 0, 1, 0);
            break;
        }
        const auto* records = static_cast<const BYTE*>(data);
        // Each call carries the entry's index and the last index: three records go out as 0 of 2,
        // 1 of 2 and 2 of 2. Only the login part inside each record is passed.
        for (int i = 0; i < count; ++i)
            corvex->SetDeviceEntry(records + static_cast<std::size_t>(i) * sizeof(AdminDeviceRecord) +
                                       offsetof(AdminDeviceRecord, login),
                                   i, count - 1, 1, 0);
        break;
    }
    case VELA_CONFIG_MSG_LAN_SEARCH: {
        // The kind text comes from the library: bound it by the size it gave.
        std::string kind;
        if (data != nullptr && size > 0) {
            const char* text = static_cast<const char*>(data);
            // The copy ends at the first zero or at the given size, so three bytes without a
            // terminator still give a three-character kind. Missing data leaves it empty, and the
            // number handed on is then 8.
            kind.assign(text, strnlen(text, static_cast<std::size_t>(size)));
        }
        HandLanDevices(kind.c_str());
        break;
    }
    case VELA_CONFIG_MSG_RECORD_PLAN_DONE:
        SetRecordPlanEditing(false);
        break;
    case VELA_CONFIG_MSG_VIDEO_CHANGED:
        PostLogicCommand(MakeLogicCommand(LOGIC_CMD_VIDEO_CONFIG_CHANGED));
        break;
    default:
        break;
    }
}

CCoreContext* GetCoreContext()
{
    // The result of new is not stored here because the constructor sets the pointer itself, early
    // enough for the workers it starts.
    if (context == nullptr)
        new CCoreContext;  // registers itself as the one context
    return context;
}

void ReleaseCoreContext()
{
    // The destructor still needs the pointer for callbacks that arrive while the workers stop, so
    // it is not cleared beforehand. With no context the delete does nothing.
    delete context;
    context = nullptr;
}

int CorvexEventCallback(LogicCommand* record, void*)
{
    if (record == nullptr)
        return 0;
    CCoreContext* context = GetCoreContext();
    // The record goes into the queue before the cache is told, so a counted notice is already
    // there to be found.
    context->MessageWindow().PushMessage(*record);
    if (IsOrganizationNotice(*record))
        context->OrganizationCache().NoticeQueued();
    return 0;
}

int AlarmEngineNotify(int code, const void* item, int value)
{
    const LogicCommand record = BuildAlarmEngineRecord(code, item, value);
    GetCoreContext()->MessageWindow().PushMessage(record);
    return 0;
}

void QueueRunnerNotice(int kind, int first, int second, const char* text)
{
    const LogicCommand record = BuildRunnerTextRecord(kind, first, second, text);
    GetCoreContext()->MessageWindow().PushMessage(record);
}

void SetvaneMessageCallback(VELA_CONFIG_HANDLE handle, int type, const void* data, int size, void*)
{
    // The library passes type, data and size, while the method takes size, data and type. Both
    // numbers are ints, so the compiler would not catch a swap. The work runs directly on the
    // calling thread.
    GetCoreContext()->OnSetvaneMessage(handle, size, data, type);
}

const wchar_t* SetvaneTranslateText(const wchar_t* text)
{
    // The returned pointer refers to this buffer, so it holds only until the next call on the same
    // thread. One buffer per thread keeps callers on different threads from overwriting each
    // other's text.
    thread_local std::wstring translated;
    translated = CInitLanguage::GetInstance()->TranslateText(text != nullptr ? text : L"").GetString();
    return translated.c_str();
}

void SetvaneTranslateDialog(HWND dialog)
{
    CInitLanguage::GetInstance()->TranslateDialog(dialog);
}

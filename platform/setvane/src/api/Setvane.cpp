#include "setvane/Setvane.h"
#include "setvane/DecoderLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "../pages/AdminPageDlg.h"
#include "../pages/RecordPlanPageDlg.h"
#include "setvane/PasswordHash.h"
#include "SetvaneSession.h"
#include "win/Files.h"
#include "win/System.h"
#include "win/Utf.h"
#include "win/VirtualMemory.h"

namespace setvane {
namespace {

std::mutex sessionsLock;
std::set<SetvaneSession*> sessions;  // guarded by sessionsLock
int languageCode = 0;                // guarded by sessionsLock

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

std::function<std::wstring(const wchar_t*)> Translator(SetvaneSession& session)
{
    return [&session](const wchar_t* key) {
        const wchar_t* text = session.translateText != nullptr ? session.translateText(key) : nullptr;
        return std::wstring(text != nullptr ? text : key);
    };
}

// The program holds its plan decisions while a page that edits plans is open.
void SendRecordPlanNoticeWhenDone(SetvaneSession& session, VELA_CONFIG_HANDLE handle)
{
    if (!session.recordPlanNoticeOwed || session.page != nullptr || session.planPage != nullptr)
        return;
    session.recordPlanNoticeOwed = false;
    if (session.msgCallback != nullptr)
        session.msgCallback(handle, VELA_CONFIG_MSG_RECORD_PLAN_DONE, nullptr, 0, session.msgUser);
}

// Opens (or brings forward) the record-plan or alarm-record-plan page.
bool OpenRecordPlanPage(SetvaneSession& session, VELA_CONFIG_HANDLE handle, const RECT& placement, bool alarm)
{
    if (session.planPage != nullptr && session.planPage->IsAlarmPage() != alarm)
        session.planPage->DestroyWindow();  // its callback clears the slot
    const bool made = session.planPage == nullptr;
    if (made) {
        auto closed = [&session, handle] {
            session.planPage = nullptr;
            SendRecordPlanNoticeWhenDone(session, handle);
        };
        session.planPage = new (std::nothrow) CRecordPlanPageDlg(alarm, Translator(session), closed);
        if (session.planPage == nullptr)
            return false;
    }
    if (!session.planPage->Open(session.store, placement)) {
        if (made && session.planPage->GetSafeHwnd() == nullptr) {
            delete session.planPage;
            session.planPage = nullptr;
        }
        return false;
    }
    return true;
}

// The device page's login test: the program is handed the device's record (notice type 1), has
// the device-logic library try the login and gives the answer back through Vela_Config_SetInfo.
void SendLoginTest(SetvaneSession& session, VELA_CONFIG_HANDLE handle, int deviceNumber)
{
    if (session.store.Site().FindDevice(deviceNumber) == nullptr || session.msgCallback == nullptr)
        return;
    DeviceInfo* device = session.store.EditSite().FindDevice(deviceNumber);
    AdminDeviceRecord record;
    FillDeviceRecord(*device, record);
    device->loginTest = DeviceInfo::LoginTest::Asked;
    if (session.page != nullptr)
        session.page->ShowLoginTest(*device);
    // The program may answer at once, from inside this call.
    session.msgCallback(handle, VELA_CONFIG_MSG_DEVICE_RECORD, &record, static_cast<int>(sizeof record),
                        session.msgUser);
}

// Opens (or brings forward and refreshes) the session's administration window.
bool OpenAdminPage(SetvaneSession& session, VELA_CONFIG_HANDLE handle, const RECT& placement, AdminView view,
                   const std::string& selectDevice)
{
    bool made = session.page == nullptr;
    if (made) {
        auto translate = Translator(session);
        auto closed = [&session, handle] {
            session.page = nullptr;
            SendRecordPlanNoticeWhenDone(session, handle);
        };
        session.page = new (std::nothrow) CAdminPageDlg(translate, closed);
        if (session.page == nullptr)
            return false;
        session.page->SetLoginTest([&session, handle](int number) { SendLoginTest(session, handle, number); });
    }
    if (!session.page->Open(session.store, placement, view, selectDevice)) {
        // Only a window that was never made fails to open; nothing has deleted the object yet.
        delete session.page;
        session.page = nullptr;
        return false;
    }
    return true;
}

// A large site's records are filled by two threads: at 10,000 devices filling them one after the
// other was most of what the press of OK waited for before the login went out.
void FillZeroedRecords(const std::vector<const DeviceInfo*>& devices, AdminDeviceRecord* records)
{
    constexpr std::size_t kApartFrom = 1024;
    auto fill = [&devices, records](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            FillZeroedDeviceRecord(*devices[i], records[i]);
    };
    std::size_t mine = devices.size();
    std::jthread other;
    if (devices.size() >= kApartFrom) {
        try {
            other = std::jthread(fill, devices.size() / 2, devices.size());
            mine = devices.size() / 2;
        } catch (const std::system_error&) {
            // No thread to be had: this one fills them all.
        }
    }
    fill(0, mine);
}

// The block of a login's device records: one record at least, as the program frees what it gets.
std::size_t RecordBlockBytes(std::size_t devices)
{
    return sizeof(AdminDeviceRecord) * std::max<std::size_t>(devices, 1);
}

// The most threads putting in a login's record pages, and the piece each takes at a time: a huge
// page.
constexpr unsigned kFillingThreads = 3;
constexpr std::size_t kRecordPiece = std::size_t{2} << 20;

}  // namespace

void RecordPages::Fill(std::size_t size)
{
    Release();
    pages = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_READWRITE);
    if (pages == nullptr)
        return;
    bytes = size;
    nextPiece = 0;
    // Fresh pages cost more than their zeroing where memory is given back to a host and fetched
    // again: each thread puts in its own pieces, and no more threads start than there are pieces.
    const std::size_t pieces = (size + kRecordPiece - 1) / kRecordPiece;
    const auto threads = static_cast<unsigned>(
        std::min<std::size_t>(pieces, std::clamp(std::thread::hardware_concurrency() / 2, 1u, kFillingThreads)));
    try {
        while (filling.size() < threads)
            filling.emplace_back([this] { PutInPieces(); });
    } catch (const std::system_error&) {
        // No thread to be had: those started and the login put the pages in.
    }
}

void RecordPages::PutInPieces()
{
    for (std::size_t at; (at = nextPiece.fetch_add(kRecordPiece)) < bytes;)
        VirtualAlloc(static_cast<BYTE*>(pages) + at, std::min(kRecordPiece, bytes - at), MEM_COMMIT, PAGE_READWRITE);
}

std::pair<void*, std::size_t> RecordPages::Take()
{
    if (pages != nullptr)
        PutInPieces();
    filling.clear();
    return {std::exchange(pages, nullptr), std::exchange(bytes, 0)};
}

void RecordPages::Release()
{
    const auto [taken, size] = Take();
    if (taken != nullptr)
        VirtualFree(taken, 0, MEM_RELEASE);
}

SetvaneSession* FindSession(VELA_CONFIG_HANDLE handle)
{
    std::lock_guard<std::mutex> guard(sessionsLock);
    auto* session = static_cast<SetvaneSession*>(handle);
    return sessions.count(session) != 0 ? session : nullptr;
}

int LanguageCode()
{
    std::lock_guard<std::mutex> guard(sessionsLock);
    return languageCode;
}

}  // namespace setvane

using namespace setvane;

int Vela_Config_Initialize(int code)
{
    std::lock_guard<std::mutex> guard(sessionsLock);
    languageCode = code;
    return 0;
}

int Vela_Config_Open(VELA_CONFIG_HANDLE* handle)
{
    if (handle == nullptr)
        return -1;
    auto* session = new (std::nothrow) SetvaneSession();
    if (session == nullptr)
        return -1;
    std::lock_guard<std::mutex> guard(sessionsLock);
    sessions.insert(session);
    *handle = session;
    return 0;
}

int Vela_Config_Close(VELA_CONFIG_HANDLE handle)
{
    std::unique_ptr<SetvaneSession> session;
    {
        std::lock_guard<std::mutex> guard(sessionsLock);
        auto* found = static_cast<SetvaneSession*>(handle);
        if (sessions.erase(found) == 0)
            return -1;
        session.reset(found);
    }
    // The program is letting the library go: its window goes too, without notices.
    session->recordPlanNoticeOwed = false;
    if (session->page != nullptr)
        session->page->DestroyWindow();
    if (session->planPage != nullptr)
        session->planPage->DestroyWindow();
    return 0;
}

int Vela_Config_SetSQLite(VELA_CONFIG_HANDLE handle, VelaSQLiteConnection* database)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || database == nullptr)
        return -1;
    session->database = database;
    return 0;
}

static_assert(VELA_CONFIG_STORE_MISSING == setvane::STORE_NO_FILE &&
              VELA_CONFIG_STORE_DAMAGED == setvane::STORE_MALFORMED);

int Vela_Config_SetPath(VELA_CONFIG_HANDLE handle, const char* adminFolder)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || adminFolder == nullptr)
        return -1;
    session->spareRecords.Release();
    // The records' pages are put in while the devices are parsed, on other threads, rather than
    // after: at 10,000 devices they are tens of megabytes, which a login at once would wait for.
    bool filling = false;
    int result = session->store.Load(NativePath(adminFolder), [session, &filling](std::size_t listed) {
        session->spareRecords.Fill(RecordBlockBytes(listed));
        filling = true;
    });
    session->loaded = result == STORE_OK;
    if (!session->loaded) {
        std::fprintf(stderr, "administration store: cannot read %s (%d)\n", adminFolder, result);
        session->spareRecords.Release();
    } else if (!filling) {
        session->spareRecords.Fill(RecordBlockBytes(session->store.Site().devices.size()));
    }
    return result;
}

int Vela_Config_SetMsgCallback(VELA_CONFIG_HANDLE handle, VelaConfigMsgCallback callback, void* user)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr)
        return -1;
    session->msgCallback = callback;
    session->msgUser = user;
    return 0;
}

int Vela_Config_SetCSCharCallback(VELA_CONFIG_HANDLE handle, VelaConfigTranslateText translateText,
                                  VelaConfigTranslateDialog translateDialog)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr)
        return -1;
    session->translateText = translateText;
    session->translateDialog = translateDialog;
    return 0;
}

int Vela_Config_GetSystemParam(VELA_CONFIG_HANDLE handle, void* record)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || record == nullptr)
        return -1;
    AdminSystemParam param{};
    const SystemParamInfo& system = session->store.Site().system;
    param.mode = system.mode;
    for (int i = 0; i < 6; ++i) {
        CopyFixedText(param.serverAddress[i], sizeof param.serverAddress[i], system.servers[i].address.c_str());
        param.serverFirst[i] = system.servers[i].first;
        param.serverSecond[i] = system.servers[i].second;
    }
    std::memcpy(record, &param, sizeof param);
    return 0;
}

int Vela_Config_GetDevInfo(VELA_CONFIG_HANDLE handle, int kind, const void* entries, int size)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || size < 0 || (size > 0 && entries == nullptr))
        return -1;
    int count = size / static_cast<int>(sizeof(LanDeviceEntry));
    session->lanKind = kind;
    session->lanDevices.assign(static_cast<const LanDeviceEntry*>(entries),
                               static_cast<const LanDeviceEntry*>(entries) + count);
    for (LanDeviceEntry& entry : session->lanDevices) {
        // Entries come from the network: make every text end inside its field.
        entry.address[sizeof entry.address - 1] = '\0';
        entry.macAddress[sizeof entry.macAddress - 1] = '\0';
        entry.model[sizeof entry.model - 1] = '\0';
        entry.name[sizeof entry.name - 1] = '\0';
    }
    return count;
}

int Vela_Config_PreTranslateMessage(VELA_CONFIG_HANDLE handle, MSG* message)
{
    // The pages are ordinary windows of the program's message loop; nothing needs taking first.
    return FindSession(handle) != nullptr && message != nullptr ? 0 : -1;
}

int Vela_Config_IsCheckUser(VELA_CONFIG_HANDLE handle, const char* userName, const char* password)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr)
        return -1;
    if (!session->loaded)
        return USER_STORE_UNREADABLE;
    return session->store.CheckUser(Text(userName), Text(password));
}

int Vela_Config_GetUnreadableFile(VELA_CONFIG_HANDLE handle, char* buffer, int size)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || buffer == nullptr || size <= 0)
        return -1;
    const std::string& file = session->loaded ? std::string() : session->store.UnreadableFile();
    const std::size_t length = std::min<std::size_t>(file.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, file.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

int Vela_Config_SetLoginUser(VELA_CONFIG_HANDLE handle, const char* userName, BYTE** records, int* count, int* level)
{
    SetvaneSession* session = FindSession(handle);
    if (records != nullptr)
        *records = nullptr;
    if (count != nullptr)
        *count = 0;
    if (session == nullptr || records == nullptr || count == nullptr)
        return -1;
    const UserInfo* user = session->store.FindUser(Text(userName));
    if (user == nullptr)
        return USER_NOT_FOUND;
    std::vector<const DeviceInfo*> devices = session->store.DevicesOf(*user);
    // The records take 4,764 bytes a device, tens of megabytes at a large site, and each page is
    // written once: a page faulted in at its first write cost more than the writing (half a second
    // at 10,000 devices). The pages come zeroed, so each record gets its fields and nothing more:
    // clearing the whole block again took as long as putting its pages in.
    // The pages put in as the site was read serve when they are enough (an edit may have added
    // devices since); they are still zeroed, nothing having been written to them.
    std::size_t bytes = RecordBlockBytes(devices.size());
    auto [pages, spareBytes] = session->spareRecords.Take();
    if (pages != nullptr && spareBytes >= bytes) {
        bytes = spareBytes;
    } else {
        if (pages != nullptr)
            VirtualFree(pages, 0, MEM_RELEASE);
        pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    }
    if (pages == nullptr)
        return -1;
    session->lentRecords[static_cast<BYTE*>(pages)] = bytes;
    auto* buffer = static_cast<AdminDeviceRecord*>(pages);
    FillZeroedRecords(devices, buffer);
    *records = reinterpret_cast<BYTE*>(buffer);
    *count = static_cast<int>(devices.size());
    if (level != nullptr)
        *level = user->level;
    session->loginUser = user->name;
    return 0;
}

int Vela_Config_FreeBuffer(VELA_CONFIG_HANDLE handle, BYTE* records, int count)
{
    (void)count;
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr)
        return -1;
    if (records == nullptr)
        return 0;
    const auto lent = session->lentRecords.find(records);
    if (lent == session->lentRecords.end())
        return -1;
    VirtualFree(records, 0, MEM_RELEASE);
    session->lentRecords.erase(lent);
    return 0;
}

int Vela_Config_SetInfo(VELA_CONFIG_HANDLE handle, int kind, const void* data, int size)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || kind != 1 || data == nullptr || size != static_cast<int>(sizeof(AdminDeviceRecord)))
        return -1;
    AdminDeviceRecord record;
    std::memcpy(&record, data, sizeof record);
    if (session->store.Site().FindDevice(record.deviceNumber) == nullptr)
        return -1;
    DeviceInfo* device = session->store.EditSite().FindDevice(record.deviceNumber);
    device->sessionValue1 = record.sessionValue1;
    device->sessionValue2 = record.sessionValue2;
    device->loginResult = record.login.loginResult;
    device->loginTest = DeviceInfo::LoginTest::Answered;
    if (session->page != nullptr)
        session->page->ShowLoginTest(*device);
    return 0;
}

int Vela_Config_SetUserRight(VELA_CONFIG_HANDLE handle, const std::int32_t* values)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || values == nullptr)
        return -1;
    UserInfo* user = session->store.FindUser(session->loginUser);
    if (user == nullptr)
        return -1;
    user->rightValues.assign(values, values + 7);
    return 0;
}

int Vela_Config_ModifyUserPassword(VELA_CONFIG_HANDLE handle, const char* oldPassword, const char* newPassword)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr)
        return -1;
    if (oldPassword == nullptr || newPassword == nullptr)
        return -5;
    const UserInfo* user = session->store.FindUser(session->loginUser);
    if (user == nullptr)
        return -1;
    if (VerifyPassword(oldPassword, user->passwordHash) != PasswordCheck::Match)
        return -9;
    std::size_t length = std::strlen(newPassword);
    if (length > 31)
        return -6;
    return session->store.SetPassword(user->name, newPassword) == STORE_OK ? 0 : -1;
}

int Vela_Config_SetNVDWindow(VELA_CONFIG_HANDLE handle, const char* decoderId, int windows)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr)
        return -1;
    if (decoderId != nullptr) {
        int number = std::atoi(decoderId);
        const DeviceInfo* device = session->store.Site().FindDevice(number);
        if (device == nullptr || device->deviceType != "NVD" || windows < 0)
            return -1;
        session->pendingDecoderWindows[number] = windows;
        NotifyDecoderLayout(std::to_string(number), windows);
        return 0;
    }
    if (session->pendingDecoderWindows.empty())
        return 0;
    for (auto [number, count] : session->pendingDecoderWindows)
        if (DeviceInfo* device = session->store.EditSite().FindDevice(number))
            device->decoderWindows = count;
    session->pendingDecoderWindows.clear();
    return session->store.Save() == STORE_OK ? 0 : -1;
}

int Vela_Config_SetMapPath(VELA_CONFIG_HANDLE handle, const char* iconFolder, const char* iconNames)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr)
        return -1;
    session->iconFolder = Text(iconFolder);
    session->iconNames = Text(iconNames);
    return 0;
}

int Vela_Config_Show(VELA_CONFIG_HANDLE handle, int x, int y, int width, int height, int page)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || !session->loaded || page < VELA_CONFIG_PAGE_DEVICE || page > VELA_CONFIG_PAGE_NVD ||
        width <= 0 || height <= 0)
        return -1;
    const RECT placement{x, y, x + width, y + height};
    const bool opened =
        page == VELA_CONFIG_PAGE_RECORD_PLAN || page == VELA_CONFIG_PAGE_ALARM_RECORD_PLAN
            ? OpenRecordPlanPage(*session, handle, placement, page == VELA_CONFIG_PAGE_ALARM_RECORD_PLAN)
            : OpenAdminPage(*session, handle, placement, static_cast<AdminView>(page), "");
    if (!opened)
        return -1;
    if (page >= VELA_CONFIG_PAGE_RECORD_PLAN)
        session->recordPlanNoticeOwed = true;
    return 0;
}

int Vela_Config_RemoteDvr(VELA_CONFIG_HANDLE handle, const char* deviceId)
{
    SetvaneSession* session = FindSession(handle);
    if (session == nullptr || !session->loaded || deviceId == nullptr)
        return -1;
    char* end = nullptr;
    long number = std::strtol(deviceId, &end, 10);
    if (end == deviceId || *end != '\0' || session->store.Site().FindDevice(static_cast<int>(number)) == nullptr)
        return -1;
    constexpr int kWidth = 800;
    constexpr int kHeight = 600;
    int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2);
    int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2);
    return OpenAdminPage(*session, handle, RECT{x, y, x + kWidth, y + kHeight}, AdminView::Device,
                         std::to_string(number))
               ? 0
               : -1;
}

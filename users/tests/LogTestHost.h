/*
 * Stands in for the application in tests of the operation log, with plain fields that a test sets
 * or reads in place of real services. Construction makes a private folder and fills the
 * organisation cache from the fake library; the database stays null until a test opens it inside
 * that folder. Log texts go in through Queue, which may wake the log window, and come out in
 * batches through TakeLogTexts. StoredRows then reads back what reached the database, and the
 * destructor closes the database and deletes the folder.
 */
#pragma once
// The application as the operation log sees it, for tests: a translator that marks the texts it
// knows, an organisation over a fake device-logic library, video grids that know the window ids a
// test gives them, a local database in a temporary program folder, and the flags and queue of
// the application object.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "model/OrganizationCache.h"
#include "users/LoginIdentity.h"
#include "devices/tests/FakeOrgLibrary.h"
#include "ovssqlite/OVSSQLite.h"
#include "users/LogHost.h"
#include "win/User.h"
#include "win/Utf.h"

class LogTestHost : public ILogHost {
public:
    LogTestHost()
    {
        // The process id keeps parallel test runs apart and the serial keeps hosts within one
        // process apart, so no two live hosts share a folder.
        folder = std::filesystem::temp_directory_path() /
                 ("users-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // Process ids are reused, so a run that ended early may have left a folder of this name; a
        // database in it would bring old rows into the test.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Set before Rebuild, so that the site is in place when the cache is first built.
        library.fill = [](CFLOrganization* root) { FillSite(root); };
        cache.Rebuild();
    }
    ~LogTestHost()
    {
        // The disconnect comes before the folder is removed, because the database file lies in it.
        // It also ends the connection whose callback holds this object's address.
        if (database != nullptr)
            vela_SQLite_DisConnect(database);
        std::filesystem::remove_all(folder);
    }

    // The demonstration organisation of the log tests.
    static void FillSite(CFLOrganization* root)
    {
        CFLDepartment* main = Department(1, "Main");
        main->AddDevice(0, Device("100", "DVR", "Gate DVR", {1, 2, 3}, 100));
        CFLDevice* camera = Device("200", "IPC", "Lobby camera", {1}, 200);
        main->AddDevice(0, camera);
        // The alarm input below belongs to a device already in the department, so that device is
        // fetched back by its id.
        CFLDevice* dvr = main->GetDevice(main->FirstDeviceId());
        auto* input = new CFLAlarm();
        input->number = 3;
        std::strcpy(input->name, "Door contact");
        // The key given here repeats the object's own number, 3 in both places; the host zone (4)
        // and the face channel (2) below keep the same rule.
        dvr->AddAlarm(3, input);
        main->AddServer(0, Server("S-1", "VMS west", {}));
        auto* host = new CFLAlarmHost();
        std::strcpy(host->hostId, "H-1");
        std::strcpy(host->name, "Perimeter host");
        host->rights.flags[0] = 1;
        auto* zone = new CFLHostChannel();
        zone->number = 4;
        std::strcpy(zone->name, "Fence zone");
        host->AddChannel(4, zone);
        main->AddAlarmHost(0, host);
        auto* idms = new CFLiDms();
        std::strcpy(idms->idmsId, "I-1");
        std::strcpy(idms->name, "Face box");
        idms->rights.flag = 1;
        auto* idmsChannel = new CFLiDmsChannel();
        idmsChannel->number = 2;
        std::strcpy(idmsChannel->name, "Entrance face");
        idms->AddChannel(2, idmsChannel);
        main->AddIDms(0, idms);
        root->AddDepartment(0, main);
    }

    bool OpenDatabase()
    {
        const std::string path = (folder / "VSoft_Sqlite.db").string();
        vela_SQLite_Initialize();
        if (vela_SQLite_Connect(path.c_str(), &database) < 0 || vela_SQLite_CreateTab(database) < 0)
            return false;
        // Registered after the tables exist, so notices raised while connecting or creating them
        // do not reach this host. The object's address goes along as user data, so the host must
        // stay where it is while connected.
        vela_SQLite_SetMsgCallback(database, &LogTestHost::Notice, this);
        return true;
    }
    static void Notice(VELA_SQLITE_HANDLE, int code, int, int, void* user)
    {
        if (code == -1 && sendNotice)
            static_cast<LogTestHost*>(user)->notice = true;
    }

    std::wstring TranslateText(const wchar_t* key) override
    {
        auto found = translations.find(key);
        // A text without an entry comes back as its key, so a test lists just the translations it
        // wants to recognise.
        return found != translations.end() ? found->second : key;
    }
    int GetLanguageId() override { return language; }
    std::wstring IDmsAlarmName(int code) override { return L"iDms " + std::to_wstring(code); }
    COrganizationCache* Organization() override { return contextGone ? nullptr : &cache; }
    int GridWindowIndex(LogVideoGrid grid, int windowId) override
    {
        auto found = grids.find(grid);
        if (found == grids.end())
            return kLogGridMissing;
        auto pane = found->second.find(windowId);
        // A grid absent from the map gives kLogGridMissing. In a known grid, an unknown window id
        // gives -1, except in the Slice grid, where it gives pane 0.
        return pane != found->second.end() ? pane->second : (grid == LogVideoGrid::Slice ? 0 : -1);
    }
    void GetUserAndServer(std::wstring& s, std::wstring& u) override { LoginIdentityWide(login, s, u); }
    std::wstring ProgramFolder() override { return Utf8ToWide(folder.string()) + L"/"; }
    bool IsLoggedIn() override { return loggedIn; }
    bool IsOrganizationReady() override { return organizationReady; }
    bool IsClosing() override { return closing; }
    // Reading the flag clears it, so one request is reported once.
    bool TakeRestart() override { return std::exchange(restart, false); }
    bool IsLockCodeConfirmed() override { return lockCodeConfirmed; }
    int LogCount() override { return logCount; }
    VELA_SQLITE_HANDLE Database() override { return database; }
    // Drops the handle without closing it; the destructor then skips its disconnect.
    void ForgetDatabase() override { database = nullptr; }
    void ClearDatabaseNotice() override { notice = false; }
    bool DatabaseNoticeArrived() override { return notice; }
    std::vector<std::string> TakeLogTexts(std::size_t limit) override
    {
        std::vector<std::string> taken;
        // Texts beyond the limit stay queued in order: with three queued and a limit of 2, the
        // third waits for the next call.
        while (!queue.empty() && taken.size() < limit) {
            taken.push_back(queue.front());
            queue.pop_front();
        }
        return taken;
    }
    void StartOwnProgram() override { ++restarts; }
    CImageList* DeviceIcons() override { return nullptr; }
    void HidePopupWindows() override { ++popupHides; }

    void TellLogStoreFailing(const std::wstring& text) override { storeFailures.push_back(text); }
    std::vector<std::wstring> storeFailures;

    // Rows stored so far, oldest first. The room grows until a query leaves some of it empty: room
    // for any test's rows at once was 78 MB to clear at every call.
    std::vector<tagLogData> StoredRows()
    {
        tagLogData query;
        std::memset(&query, 0, sizeof(query));
        for (std::size_t room = 256;; room *= 4) {
            std::vector<tagLogData> rows(room);
            const int count = vela_SQLite_SelectLogData(database, &query, static_cast<int>(rows.size()), rows.data());
            // A full buffer may mean that more rows exist, so the query is repeated with four
            // times the room: 256, 1024, 4096. With 300 rows the second round suffices. A negative
            // count ends the loop at once and gives an empty list.
            if (count < static_cast<int>(room)) {
                rows.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
                return rows;
            }
        }
    }

    inline static int serial = 0;
    // Shared by all hosts in the process: a test that turns it off to silence the database must
    // turn it on again, or later tests get no notice either.
    inline static bool sendNotice = true;
    std::filesystem::path folder;
    FakeLibrary library;
    // Declared after the library it points to, so it is built after it and destroyed before it.
    COrganizationCache cache{&library};
    std::map<std::wstring, std::wstring> translations;
    std::map<LogVideoGrid, std::map<int, int>> grids;
    VELA_SQLITE_HANDLE database = nullptr;
    std::deque<std::string> queue;
    // Queues a library text as the application does: the first into an empty queue wakes the
    // log window, when there is one.
    void Queue(std::string text)
    {
        // Taken before the push, since the queue is never empty afterwards. A text added to a
        // queue that was only partly drained posts no message, so the reader has to go on until
        // the queue is empty.
        const bool first = queue.empty();
        queue.push_back(std::move(text));
        if (first && logWindow != nullptr)
            ::PostMessageW(logWindow, WM_LOG_TEXTS_QUEUED, 0, 0);
    }
    HWND logWindow = nullptr;
    LoginIdentity login{L"10.0.0.5", L"admin"};
    int language = 2;
    int logCount = 500;
    bool contextGone = false;
    bool loggedIn = true;
    bool organizationReady = true;
    bool closing = false;
    bool restart = false;
    bool lockCodeConfirmed = false;
    // Starts as arrived; a test that waits for a new notice has to clear it first.
    bool notice = true;
    int restarts = 0;
    int popupHides = 0;
};

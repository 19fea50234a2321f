#pragma once
// One open administration handle: the store, the program's callbacks and the logged-in user.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "setvane/AdminStore.h"
#include "setvane/Setvane.h"

namespace setvane {

class CAdminPageDlg;
class CRecordPlanPageDlg;

// Zeroed pages put in for the device records of a login to come, given back unless taken.
struct RecordPages {
    RecordPages() = default;
    RecordPages(const RecordPages&) = delete;
    RecordPages& operator=(const RecordPages&) = delete;
    ~RecordPages() { Release(); }
    void Release();

    void* pages = nullptr;
    std::size_t bytes = 0;
};

struct SetvaneSession {
    AdminStore store;
    bool loaded = false;
    VelaSQLiteConnection* database = nullptr;
    VelaConfigMsgCallback msgCallback = nullptr;
    void* msgUser = nullptr;
    VelaConfigTranslateText translateText = nullptr;
    VelaConfigTranslateDialog translateDialog = nullptr;
    std::string loginUser;
    std::vector<LanDeviceEntry> lanDevices;
    int lanKind = 0;
    std::string iconFolder;
    std::string iconNames;
    std::map<int, int> pendingDecoderWindows;
    // The device records handed out by the login and not given back yet, with their sizes.
    std::map<BYTE*, std::size_t> lentRecords;
    // Put in as the site is read, for every device of the site, while the login dialog waits for a
    // person: at 10,000 devices putting in the pages was half the wait after the press of OK.
    RecordPages spareRecords;
    // The open administration window; it clears this itself when it closes.
    CAdminPageDlg* page = nullptr;
    // The open record-plan or alarm-record-plan page; it clears this itself when it closes.
    CRecordPlanPageDlg* planPage = nullptr;
    // A record-plan page was asked for: the program waits for notice 9 when the last page closes.
    bool recordPlanNoticeOwed = false;
};

// The live session of a handle, or null. GUI-thread use only, like the library itself.
SetvaneSession* FindSession(VELA_CONFIG_HANDLE handle);
int LanguageCode();

}  // namespace setvane

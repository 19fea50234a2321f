#pragma once
// One open administration handle: the store, the program's callbacks and the logged-in user.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "setvane/AdminStore.h"
#include "setvane/Setvane.h"

namespace setvane {

class CAdminPageDlg;
class CRecordPlanPageDlg;

// Zeroed pages put in for the device records of a login to come, given back unless taken. They
// are put in on a thread of their own, beside what the program does until its login: tens of
// megabytes at a large site, which took from tens to hundreds of milliseconds. A login that comes
// before they are all in puts in the rest beside the thread rather than waiting for it.
class RecordPages {
public:
    RecordPages() = default;
    RecordPages(const RecordPages&) = delete;
    RecordPages& operator=(const RecordPages&) = delete;
    ~RecordPages() { Release(); }

    // Starts putting in that many bytes; what was put in before is given back.
    void Fill(std::size_t bytes);
    // The pages and their size once put in, for the caller to give back; null when there are none.
    std::pair<void*, std::size_t> Take();
    void Release();

private:
    // Puts in the pieces no other thread has begun.
    void PutInPieces();

    std::vector<std::jthread> filling;
    void* pages = nullptr;  // reserved by Fill before filling starts
    std::size_t bytes = 0;
    std::atomic<std::size_t> nextPiece{0};  // the offset of the first piece nobody has begun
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

#pragma once
// The local-recording page's search thread: it walks the day folders of a search and hands the
// rows it finds, one folder's at a time, to the GUI thread, which alone fills the list, the
// result store and the captions. A stop is looked at after every directory entry; the thread is
// always joined before the worker goes.

#include "LocalFileScan.h"

#include "win/Types.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CLocalSearchWorker {
public:
    CLocalSearchWorker() = default;
    ~CLocalSearchWorker();
    CLocalSearchWorker(const CLocalSearchWorker&) = delete;
    CLocalSearchWorker& operator=(const CLocalSearchWorker&) = delete;

    // Starts a search of root\user; message goes to window with wParam 0 after each batch of
    // rows and 1 once at the end. False when a search still runs or the thread cannot start.
    bool Start(const std::wstring& root, const std::wstring& user, const tagLocalSearchParams& params, HWND window,
               UINT message);
    // Asks the thread to stop and waits for it up to waitMs; true when it has ended (and is
    // joined).
    bool Stop(DWORD waitMs);
    // Waits up to waitMs for the search to end by itself; true when it has ended (and is joined).
    bool Wait(DWORD waitMs);
    // False from the moment the thread posts its end message, which can reach the window before
    // the thread itself has ended.
    bool Running();
    // GUI thread: the rows handed over so far, in order; the total the thread counted at its end.
    std::vector<tagLocalFileRow> TakeRows();
    int Total() const { return total.load(); }

private:
    void Join();

    HANDLE thread = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};  // set by the thread before its end message
    std::atomic<int> total{0};
    std::mutex lock;
    std::vector<tagLocalFileRow> pending;  // guarded by lock
};

/*
 * Runs one folder scan at a time on its own thread and queues the rows it finds for the window's
 * side to collect. The thread appends under the lock and posts a message, TakeRows empties the
 * queue, and stop is the flag that asks the scan to end early.
 */
#include "LocalSearchWorker.h"

#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/User.h"

CLocalSearchWorker::~CLocalSearchWorker()
{
    stop = true;
    Join();
}

bool CLocalSearchWorker::Start(const std::wstring& root, const std::wstring& user, const tagLocalSearchParams& params,
                               HWND window, UINT message)
{
    if (Running())
        return false;
    // A search that ended by itself still has its handle; joining first means the old thread
    // cannot touch the values reset below.
    Join();
    stop = false;
    finished = false;
    total = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        pending.clear();
    }
    // The arguments are copied because the thread outlives this call.
    thread = PlatformCreateThread(
        [this, root, user, params, window, message]() -> DWORD {
            const int count = ScanLocalFolders(root, user, params, stop, [&](std::vector<tagLocalFileRow>&& rows) {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    for (tagLocalFileRow& row : rows)
                        pending.push_back(std::move(row));
                }
                PostMessageW(window, message, 0, 0);
            });
            // The total is stored before the flag and the end message, so whoever sees either
            // reads the final count.
            total = count;
            finished = true;
            PostMessageW(window, message, 1, 0);
            return 0;
        },
        0, 0, nullptr);
    return thread != nullptr;
}

bool CLocalSearchWorker::Running()
{
    return thread != nullptr && !finished.load() && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
}

bool CLocalSearchWorker::Stop(DWORD waitMs)
{
    stop = true;
    return Wait(waitMs);
}

bool CLocalSearchWorker::Wait(DWORD waitMs)
{
    if (thread == nullptr)
        return true;
    if (WaitForSingleObject(thread, waitMs) == WAIT_TIMEOUT)
        return false;
    Join();
    return true;
}

std::vector<tagLocalFileRow> CLocalSearchWorker::TakeRows()
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<tagLocalFileRow> taken;
    taken.swap(pending);
    return taken;
}

void CLocalSearchWorker::Join()
{
    if (thread == nullptr)
        return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}

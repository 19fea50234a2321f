#pragma once
// Base of a worker thread that repeats one step until it is told to stop. Run returns the pace:
// negative ends the thread, 0 sleeps 5 ms before the next step, positive runs the next at once.
// A derived class stops the thread in its own destructor: by the time this base's destructor
// runs, Run can no longer be called safely.

#include <atomic>
#include <cstdint>

#include "win/Threads.h"
#include "win/Types.h"

class ThreadBase {
public:
    ThreadBase() = default;
    virtual ~ThreadBase();
    ThreadBase(const ThreadBase&) = delete;
    ThreadBase& operator=(const ThreadBase&) = delete;

    // True when the thread runs (or already ran) afterwards; false when it could not be created.
    virtual bool Start();
    // Asks the thread to stop and waits for it. Called from inside Run it only asks.
    virtual bool Stop();
    virtual bool Terminate(int unused = 0);
    virtual int Run() = 0;

    bool IsRunning() const { return running.load() != 0; }
    bool IsStopped() const { return stopped.load() != 0; }

    static DWORD ThreadProc(LPVOID object);

protected:
    std::uint32_t stackSize = 0;  // 0: the system's default
    // Read by the worker between steps and written by the owner: atomic.
    std::atomic<std::uint8_t> running{0};
    std::atomic<std::uint8_t> stopped{1};
    // Owned by the thread that starts and stops the worker; the worker never touches it.
    HANDLE thread = nullptr;
    std::atomic<DWORD> threadId{0};

private:
    // Waits for a thread that has ended on its own and closes its handle.
    void CloseFinishedThread();
};

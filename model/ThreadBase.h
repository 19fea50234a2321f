#pragma once
// The one worker-thread base: Run is called again and again on the object's own thread until it
// returns a negative value or Stop is called. Run returns the pace: negative ends the thread, 0
// pauses 5 ms on the platform clock (a stop cuts the pause short), positive runs the next step at
// once. A derived class stops the thread in its own destructor: by the time this base's
// destructor runs, Run can no longer be called safely.

#include "model/LockSection.h"
#include "win/Types.h"

#include <atomic>
#include <cstdint>

class ThreadBase {
public:
    explicit ThreadBase(DWORD stackSize = 0);
    virtual ~ThreadBase();
    ThreadBase(const ThreadBase&) = delete;
    ThreadBase& operator=(const ThreadBase&) = delete;

    // True when the thread runs afterwards (started now or before), false when none could be made.
    virtual bool Start();
    // Asks the thread to end after its current step and waits for it.
    virtual bool Stop();
    virtual bool Terminate(DWORD ignored = 0);
    // One step: negative ends the thread, 0 pauses 5 ms, positive runs the next step at once.
    virtual std::int32_t Run() = 0;

    bool IsRunning() const { return running.load(); }
    // True before the first start, once a stop was asked for and once the thread has ended.
    bool IsStopped() const { return stopFlag.load(); }

protected:
    // For destructors of derived classes, whose Run must not be called once they are gone.
    void StopThread();
    // Pauses the thread for `ms` on the platform clock; false when a stop cut the pause short.
    bool PauseFor(DWORD ms);

    CLockSection handleLock;
    HANDLE thread = nullptr;     // guarded by handleLock; null once the thread has ended

private:
    static DWORD ThreadProcedure(void* parameter);
    void Loop();

    DWORD stackSize;
    std::atomic<bool> running{false};
    std::atomic<bool> stopFlag{true};
    HANDLE stopEvent = nullptr;  // set while a stop is pending, so pauses end at once
    DWORD threadId = 0;          // guarded by handleLock
    bool stopWaiting = false;    // guarded by handleLock: Stop releases the handle, not the thread
};

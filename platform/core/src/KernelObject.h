#pragma once
// Kernel objects and their handles: files, mappings, events, mutexes, threads and processes.
//
// How to use it:
//  - Derive the object from KernelObject and give it out with
//        HANDLE h = RegisterKernelObject(std::make_shared<MyObject>(...));
//    The registry keeps one reference per handle; CloseHandle drops it and calls Close() when the
//    object's last handle goes. Look an object up with LookupKernelObjectAs<MyObject>(h): a null
//    result means a closed, unknown or foreign handle (report ERROR_INVALID_HANDLE). Hold the
//    returned shared_ptr while using the object so a concurrent CloseHandle cannot free it.
//  - Waitable objects override IsSignalled() and, when a wait consumes the signal (auto-reset
//    event, mutex ownership, semaphore count), OnWaitSatisfied(). Both are called with
//    KernelWaitLock() held. Whoever changes a signalled state does it under KernelWaitLock() and
//    then calls NotifyKernelWaiters(); a wait loop sleeps on KernelWaitCondition() under the same
//    lock, so no wake-up is lost between the check and the sleep.
//  - Handles are never reused, so a stale handle fails instead of reaching a newer object.

#include "PlatformLock.h"
#include "win/Types.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject();

    // The object's last handle was closed. False makes CloseHandle fail (the handle is gone anyway).
    virtual bool Close();

    // Whether WaitForSingleObject may wait on it at all (files and mappings are not waitable here).
    virtual bool IsWaitable() const;
    virtual bool IsSignalled() const;
    virtual void OnWaitSatisfied();

private:
    friend HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);
    friend HANDLE DuplicateKernelHandle(HANDLE handle);
    friend bool UnregisterKernelHandle(HANDLE handle, bool* closeFailed);
    int handleCount_ = 0; // guarded by the registry's lock
};

// A new handle for the object (never INVALID_HANDLE_VALUE or null); null for a null object.
HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);
// A second handle to the object of a live handle; null when the handle is not live.
HANDLE DuplicateKernelHandle(HANDLE handle);
std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle);
// The same without waiting for the registry's lock (null when it is busy): for the crash path,
// where a frozen thread may hold it.
std::shared_ptr<KernelObject> TryLookupKernelObject(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupKernelObjectAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
}

// Removes the handle and, when it was the object's last, calls Close() outside the registry's
// lock. False when the handle was not live; *closeFailed tells whether Close() refused.
bool UnregisterKernelHandle(HANDLE handle, bool* closeFailed = nullptr);

std::size_t LiveKernelHandleCount();

vela_sync::PlatformLock& KernelWaitLock();
std::condition_variable& KernelWaitCondition();
void NotifyKernelWaiters();

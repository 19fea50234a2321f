#include "PlatformLock.h"

#include <atomic>
#include <csignal>

namespace vela_sync {

namespace {

// Read by a signal handler on the same thread: plain signal-safe values in the thread's static TLS,
// which reading takes no lock and allocates nothing.
__attribute__((tls_model("initial-exec"))) thread_local volatile std::sig_atomic_t locksHeld = 0;
__attribute__((tls_model("initial-exec"))) thread_local void (*volatile keptStop)() = nullptr;

// Counted before the mutex is taken, so that no stop can land between the taking and the count.
void Entering()
{
    locksHeld = locksHeld + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void Left()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    locksHeld = locksHeld - 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (locksHeld != 0)
        return;
    // A stop arriving from here on finds no lock held and is made at once by its handler.
    if (void (*stop)() = keptStop) {
        keptStop = nullptr;
        stop();
    }
}

}  // namespace

void PlatformLock::lock()
{
    Entering();
    mutex.lock();
}

bool PlatformLock::try_lock()
{
    Entering();
    if (mutex.try_lock())
        return true;
    Left();
    return false;
}

void PlatformLock::unlock()
{
    mutex.unlock();
    Left();
}

bool KeepStopWhileLocked(void (*stop)())
{
    if (locksHeld == 0)
        return false;
    keptStop = stop;
    return true;
}

}  // namespace vela_sync

// Idle handlers and message-box observers.

#include "user/Observers.h"

#include <map>
#include <mutex>

namespace vela::ui {

namespace {

// Keeps two lists of callbacks, one for threads that go idle and one for message boxes, and lets
// callers add, remove and fire them. Both lists draw ids from one counter, so an id is unique
// across the two. Firing copies the list under the lock and calls the copies after releasing it,
// so a callback may add or remove callbacks without deadlock.
std::mutex observersLock;
int nextId = 1;                                                           // guarded by observersLock
std::map<int, std::function<void()>> idleHandlers;                         // guarded by observersLock
std::map<int, std::function<void(const MessageBoxShown&)>> boxObservers;   // guarded by observersLock
// Kept per thread, so one thread's round does not stop another thread from running the handlers.
thread_local bool runningIdle = false;

} // namespace

int AddIdleHandler(std::function<void()> handler)
{
    std::lock_guard guard(observersLock);
    idleHandlers[nextId] = std::move(handler);
    return nextId++;
}

void RemoveIdleHandler(int id)
{
    std::lock_guard guard(observersLock);
    idleHandlers.erase(id);
}

void RunIdleHandlers()
{
    // A handler that pumps messages must not re-enter the handlers.
    if (runningIdle)
        return;
    // A handler removed during the round still runs from this copy; one added waits for the next
    // round.
    std::map<int, std::function<void()>> copy;
    {
        std::lock_guard guard(observersLock);
        copy = idleHandlers;
    }
    runningIdle = true;
    for (auto& [id, h] : copy)
        h();
    runningIdle = false;
}

int AddMessageBoxObserver(std::function<void(const MessageBoxShown&)> observer)
{
    std::lock_guard guard(observersLock);
    boxObservers[nextId] = std::move(observer);
    return nextId++;
}

void RemoveMessageBoxObserver(int id)
{
    std::lock_guard guard(observersLock);
    boxObservers.erase(id);
}

void NotifyMessageBoxShown(const MessageBoxShown& shown)
{
    std::map<int, std::function<void(const MessageBoxShown&)>> copy;
    {
        std::lock_guard guard(observersLock);
        copy = boxObservers;
    }
    for (auto& [id, o] : copy)
        o(shown);
}

} // namespace vela::ui

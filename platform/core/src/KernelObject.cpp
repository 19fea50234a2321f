/*
 * Keeps the process-wide table from handle values to shared kernel objects, and the lock and
 * condition that waiting code shares. Registering or duplicating adds an entry and raises the
 * object's handle count; unregistering removes one and calls Close when the count reaches zero.
 * Lookups return shared pointers, so an object in use survives the closing of its handles.
 */
#include "KernelObject.h"

#include <unordered_map>

namespace {

struct Registry {
    vela_sync::PlatformLock lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects; // guarded by lock
    // Multiples of four like Windows handles; 64 bits never wrap, so values are never reused.
    std::uintptr_t next = 0x1000; // guarded by lock
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // outlives static destructors that still close handles
    return *registry;
}

std::uintptr_t Key(HANDLE handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

} // namespace

KernelObject::~KernelObject() = default;

// The defaults suit an object that has nothing to flush on closing and cannot be waited on.
bool KernelObject::Close()
{
    return true;
}

bool KernelObject::IsWaitable() const
{
    return false;
}

bool KernelObject::IsSignalled() const
{
    return false;
}

void KernelObject::OnWaitSatisfied() {}

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object)
{
    if (!object)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::uintptr_t key = registry.next;
    registry.next += 4;
    // Counted apart from the shared_ptr's use count, which also includes lookups in progress and
    // mapped views. The count can rise from zero again, as when a named mapping kept by a view is
    // reopened.
    ++object->handleCount_;
    registry.objects.emplace(key, std::move(object));
    return reinterpret_cast<HANDLE>(key);
}

HANDLE DuplicateKernelHandle(HANDLE handle)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto found = registry.objects.find(Key(handle));
    if (found == registry.objects.end())
        return nullptr;
    std::uintptr_t key = registry.next;
    registry.next += 4;
    ++found->second->handleCount_;
    registry.objects.emplace(key, found->second);
    return reinterpret_cast<HANDLE>(key);
}

std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto found = registry.objects.find(Key(handle));
    return found == registry.objects.end() ? nullptr : found->second;
}

std::shared_ptr<KernelObject> TryLookupKernelObject(HANDLE handle)
{
    Registry& registry = TheRegistry();
    // Null can mean a busy lock as well as an unknown handle; the caller cannot tell which.
    std::unique_lock guard(registry.lock, std::try_to_lock);
    if (!guard.owns_lock())
        return nullptr;
    auto found = registry.objects.find(Key(handle));
    return found == registry.objects.end() ? nullptr : found->second;
}

bool UnregisterKernelHandle(HANDLE handle, bool* closeFailed)
{
    // Declared outside the locked block so that the last reference drops after the lock is
    // released. A mapping's destructor takes the mapping tables' lock, and CreateFileMappingW
    // registers objects while holding that lock, so destroying one under the registry lock could
    // deadlock.
    std::shared_ptr<KernelObject> object;
    bool last = false;
    {
        Registry& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        auto found = registry.objects.find(Key(handle));
        if (found == registry.objects.end())
            return false;
        object = std::move(found->second);
        registry.objects.erase(found);
        // Decided under the lock, so of two threads closing an object's last two handles exactly
        // one sees zero.
        last = --object->handleCount_ == 0;
    }
    // Closing may block (flushing a file, reaping a process), so it runs outside the registry lock.
    bool closed = !last || object->Close();
    // Left untouched when the handle was not live, as that case returned earlier.
    if (closeFailed)
        *closeFailed = !closed;
    return true;
}

std::size_t LiveKernelHandleCount()
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // Counts handles, not objects: a duplicated handle adds one.
    return registry.objects.size();
}

vela_sync::PlatformLock& KernelWaitLock()
{
    static auto* lock = new vela_sync::PlatformLock;
    return *lock;
}

std::condition_variable& KernelWaitCondition()
{
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

void NotifyKernelWaiters()
{
    // Wakes all, because waiters on different objects share the one condition and a single wake-up
    // could go to a thread whose object has not changed.
    KernelWaitCondition().notify_all();
}

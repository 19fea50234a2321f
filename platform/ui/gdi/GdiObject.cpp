/*
 * Keeps GDI objects in one process-wide table under a mutex and looks device contexts up at three
 * depths. FindDcState returns the DC untouched, FindDcToRead first runs a pending compose, and
 * FindDc also unshares the selected bitmap's pixels. The mutex covers the table, not the fields of
 * the objects found.
 */
#include "gdi/GdiObject.h"

#include <mutex>
#include <unordered_map>

namespace vela::ui {
namespace {

struct Table {
    std::mutex mutex;
    // guarded by mutex
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> objects;
    std::uintptr_t next = 0x10000;
};

Table& TheTable()
{
    static Table* table = new Table; // outlives static destructors of other objects
    return *table;
}

} // namespace

void* AddObject(std::shared_ptr<GdiObject> object)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const std::uintptr_t handle = t.next;
    // Handles only count up, 0x10000 then 0x10004, so a stale handle doesn't find a newer object.
    t.next += 4;
    object->handle = reinterpret_cast<void*>(handle);
    t.objects.emplace(handle, std::move(object));
    return reinterpret_cast<void*>(handle);
}

std::shared_ptr<GdiObject> FindObject(const void* handle)
{
    if (!handle)
        return nullptr;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    // The returned copy keeps the object alive even if another thread removes its handle right
    // afterwards.
    return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveObject(const void* handle)
{
    std::shared_ptr<GdiObject> doomed; // freed after the lock is released
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end() || it->second->stock)
        return false;
    doomed = std::move(it->second);
    t.objects.erase(it);
    return true;
}

std::size_t LiveObjectCount()
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.objects.size();
}

std::shared_ptr<DcObject> FindDcToRead(HDC dc)
{
    auto d = Find<DcObject>(dc);
    if (d && d->compose) {
        // Taken out and cleared before the call, so looking this DC up from inside compose doesn't
        // run it again.
        const auto compose = std::move(d->compose);
        d->compose = nullptr;
        d->target = compose();
        d->UpdateClip();
    }
    return d;
}

std::shared_ptr<DcObject> FindDc(HDC dc)
{
    auto d = FindDcToRead(dc);
    // The target stays the bitmap's own surface object, now over pixels of its own.
    if (d && d->state.bitmap)
        UnshareBitmap(*d->state.bitmap);
    return d;
}

std::shared_ptr<DcObject> FindDcState(HDC dc) { return Find<DcObject>(dc); }

} // namespace vela::ui

/*
 * Hands out 32-bit handles for pointers, for places where a full pointer does not fit. Store puts
 * the pointer in a free or new slot and encodes slot and generation into the handle; Find and
 * Release decode it and refuse it unless both match a live slot. One mutex guards the whole table.
 * The table never deletes what it stores: Release gives the pointer back to the caller.
 */
#include "win/Handles.h"

#include <mutex>
#include <vector>

namespace {

// A handle is the slot number plus one in its low bits and the slot's generation above, so a
// released handle that is looked up again finds nothing even after its slot is reused.
constexpr std::uint32_t kIndexBits = 22;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

struct Slot {
    void* pointer = nullptr;
    std::uint32_t generation = 0;
    bool live = false;
};

class HandleTable {
public:
    std::uint32_t Store(void* pointer)
    {
        if (!pointer)
            return 0;
        std::lock_guard lock(mutex_);
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            // The highest index is kIndexMask - 1, because index + 1 must fit in the low bits; one
            // more would spill into the generation.
            if (slots_.size() >= kIndexMask)
                return 0;
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.pointer = pointer;
        slot.live = true;
        ++live_;
        return Encode(index, slot.generation);
    }

    void* Find(std::uint32_t handle)
    {
        std::lock_guard lock(mutex_);
        Slot* slot = Lookup(handle);
        return slot ? slot->pointer : nullptr;
    }

    void* Release(std::uint32_t handle)
    {
        std::lock_guard lock(mutex_);
        Slot* slot = Lookup(handle);
        if (!slot)
            return nullptr;
        void* pointer = slot->pointer;
        slot->pointer = nullptr;
        slot->live = false;
        // The new generation makes handles already given out for this slot fail. The mask keeps it
        // within the ten bits that a handle can carry, so the comparison in Lookup still works
        // after a wrap.
        slot->generation = (slot->generation + 1) & kGenerationMask;
        free_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
        --live_;
        return pointer;
    }

    std::size_t Live()
    {
        std::lock_guard lock(mutex_);
        return live_;
    }

private:
    static std::uint32_t Encode(std::uint32_t index, std::uint32_t generation)
    {
        // Adding one keeps 0 free to mean no handle. Index 5 with generation 3 gives (3 << 22) | 6
        // = 12582918.
        return (generation << kIndexBits) | (index + 1);
    }

    // The result is good only while the mutex is held, since a Store that grows the vector may
    // move the slots.
    Slot* Lookup(std::uint32_t handle) // requires mutex_
    {
        std::uint32_t low = handle & kIndexMask;
        if (low == 0 || low > slots_.size())
            return nullptr;
        Slot& slot = slots_[low - 1];
        if (!slot.live || slot.generation != (handle >> kIndexBits))
            return nullptr;
        return &slot;
    }

    std::mutex mutex_;
    std::vector<Slot> slots_;          // guarded by mutex_
    std::vector<std::uint32_t> free_;  // guarded by mutex_
    std::size_t live_ = 0;             // guarded by mutex_
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

} // namespace

std::uint32_t PtrToHandle32(void* pointer) { return Table().Store(pointer); }
void* Handle32ToPtr(std::uint32_t handle) { return Table().Find(handle); }
void* ReleaseHandle32(std::uint32_t handle) { return Table().Release(handle); }
std::size_t LiveHandle32Count() { return Table().Live(); }

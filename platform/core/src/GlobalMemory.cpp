// Global memory blocks, known by their handles so that a stale or foreign handle is refused
// instead of followed.

#include "win/Memory.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Blocks {
    std::mutex lock;
    std::map<HGLOBAL, std::unique_ptr<std::vector<unsigned char>>> live;  // guarded by lock
};

Blocks& AllBlocks()
{
    static Blocks blocks;
    return blocks;
}

std::vector<unsigned char>* FindBlock(HGLOBAL block)
{
    auto& all = AllBlocks();
    std::lock_guard guard(all.lock);
    auto it = all.live.find(block);
    return it == all.live.end() ? nullptr : it->second.get();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    auto memory = std::make_unique<std::vector<unsigned char>>();
    try {
        memory->resize(bytes == 0 ? 1 : bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    HGLOBAL handle = memory->data();
    auto& all = AllBlocks();
    std::lock_guard guard(all.lock);
    all.live.emplace(handle, std::move(memory));
    return handle;
}

LPVOID GlobalLock(HGLOBAL block)
{
    auto* memory = FindBlock(block);
    return memory ? memory->data() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    (void)block;
    return FALSE;  // no lock count is kept: the block is unlocked
}

SIZE_T GlobalSize(HGLOBAL block)
{
    auto* memory = FindBlock(block);
    return memory ? memory->size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    auto& all = AllBlocks();
    std::lock_guard guard(all.lock);
    return all.live.erase(block) ? nullptr : block;
}

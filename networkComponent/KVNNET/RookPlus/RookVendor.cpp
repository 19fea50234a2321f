/*
 * Finds the vendor library, binds its functions by name into one table and hands that table to
 * callers. RookVendor() is the way in: it answers from an atomic pointer when the table is ready,
 * and otherwise loads and binds under a lock. The pointer is published only after every function
 * has been found, so a caller sees either a complete table or null. A failed attempt leaves no
 * state behind.
 */
#include "RookVendor.h"

#include "model/LockSection.h"
#include "win/Library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

// The lock is created on first use and never destroyed, so a call made during static teardown
// still finds it usable.
CLockSection& LoadLock()
{
    static CLockSection* lock = new CLockSection();
    return *lock;
}

RookVendorTable g_table{};                          // written once under LoadLock, before g_loaded
std::atomic<const RookVendorTable*> g_loaded{nullptr};

// The folder of this plug-in's own file, whoever loaded it and from wherever: the vendor library
// lies beside it.
std::string PluginFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&PluginFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string file(info.dli_fname);
    std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

HMODULE LoadVendorLibrary()
{
    // An empty variable counts as unset. With a folder given there is no fallback, so a wrong one
    // makes the load fail.
    const char* override = std::getenv("KVNNET_VENDOR_DIR");
    if (override && *override)
        return LoadLibraryA((std::string(override) + "/" + kRookVendorLibrary).c_str());
    std::string folder = PluginFolder();
    if (!folder.empty()) {
        if (HMODULE module = LoadLibraryA((folder + "/" + kRookVendorLibrary).c_str()))
            return module;
    }
    return LoadLibraryA(kRookVendorLibrary);
}

// Function is deduced from the table field, so the looked-up address is cast to that field's own
// type.
template <class Function>
bool Bind(HMODULE module, const char* name, Function* target)
{
    *target = reinterpret_cast<Function>(GetProcAddress(module, name));
    return *target != nullptr;
}

// Stops at the first name not found, leaving the later fields null, so the caller must discard the
// table on false. A field added to RookVendorTable needs a line here too, or it stays null while
// binding still succeeds.
bool BindAll(HMODULE module, RookVendorTable* t)
{
    return Bind(module, "RookDev_CreateContext", &t->createContext) &&
           Bind(module, "RookDev_DestroyContext", &t->destroyContext) &&
           Bind(module, "RookDev_Connect", &t->connect) && Bind(module, "RookDev_Disconnect", &t->disconnect) &&
           Bind(module, "RookDev_SetConnectionCallback", &t->setConnectionCallback) &&
           Bind(module, "RookDev_SetStreamCallback", &t->setStreamCallback) &&
           Bind(module, "RookDev_SetStreamBufferTime", &t->setStreamBufferTime) &&
           Bind(module, "RookDev_SetTimeout", &t->setTimeout) &&
           Bind(module, "RookDev_SetAutoReconnect", &t->setAutoReconnect) &&
           Bind(module, "RookDev_OpenStream", &t->openStream) && Bind(module, "RookDev_CloseStream", &t->closeStream) &&
           Bind(module, "RookDev_RequestKeyFrame", &t->requestKeyFrame) &&
           Bind(module, "RookDev_OpenPtz", &t->openPtz) && Bind(module, "RookDev_PtzCommand", &t->ptzCommand) &&
           Bind(module, "RookDev_StartTalk", &t->startTalk) && Bind(module, "RookDev_StopTalk", &t->stopTalk) &&
           Bind(module, "RookDev_GetConfig", &t->getConfig) && Bind(module, "RookDev_SetConfig", &t->setConfig) &&
           Bind(module, "RookDev_SaveConfig", &t->saveConfig) &&
           Bind(module, "RookDev_SetDiscoveryCallback", &t->setDiscoveryCallback) &&
           Bind(module, "RookDev_StartDiscovery", &t->startDiscovery) &&
           Bind(module, "RookDev_RefreshDiscovery", &t->refreshDiscovery) &&
           Bind(module, "RookDev_StopDiscovery", &t->stopDiscovery) &&
           Bind(module, "RookDev_GetLastError", &t->getLastError);
}

}  // namespace

const RookVendorTable* RookVendor()
{
    if (const RookVendorTable* table = g_loaded.load(std::memory_order_acquire))
        return table;
    CLockGuard guard(LoadLock());
    // Another thread may have finished loading while this one waited for the lock.
    if (const RookVendorTable* table = g_loaded.load(std::memory_order_acquire))
        return table;
    // Tried again by the next call that needs it: the library may be installed later.
    HMODULE module = LoadVendorLibrary();
    if (!module)
        return nullptr;
    // Bound in a local first, so a library that lacks a function never leaves g_table half filled.
    RookVendorTable table{};
    if (!BindAll(module, &table)) {
        FreeLibrary(module);
        return nullptr;
    }
    g_table = table;
    // The release store pairs with the acquire loads above: a thread that sees the pointer also
    // sees the filled table.
    g_loaded.store(&g_table, std::memory_order_release);
    return &g_table;
}

/*
 * Loads one plug-in per test program, drives it through its bound SDK_ functions and keeps a
 * record of what its callbacks deliver. PluginTest::SetUp puts the clock, the vendor side and the
 * event record into a known state before SDK_Init, and TearDown cleans up and hands back the real
 * clock. The callbacks in host pass their arguments to Note, which stores copies that a test reads
 * back through Events or Count. The record is shared between the test and whatever thread a
 * callback runs on, so one mutex guards it.
 */
#include "PluginHost.h"

#include "win/Time.h"

#include <cstdio>
#include <memory>

std::vector<std::string> ExportedFunctions(const std::string& path)
{
    std::vector<std::string> names;
    std::string command = "nm -D --defined-only " + path + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        return names;
    // A row such as "0000000000001120 T SDK_Init" fills all three fields; T is a global function
    // and W a weak one. The scan widths are one below the array sizes to leave room for the
    // terminating zero.
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        char address[64], type[8], name[400];
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3 && (type[0] == 'T' || type[0] == 'W'))
            names.emplace_back(name);
    }
    return names;
}

Plugin& LoadedPlugin(const std::string& path)
{
    // The path counts on the first call alone; later calls return the same object. It is never
    // deleted, so the library stays loaded until the process ends.
    static Plugin* plugin = new Plugin(path);
    return *plugin;
}

void ExpectOnlyTheSdkExports(const std::string& path)
{
    Plugin& plugin = LoadedPlugin(path);
    // An empty missing list here means dlopen itself failed, because the constructor returns
    // before binding any name.
    ASSERT_TRUE(plugin.Loaded()) << (plugin.missing.empty() ? dlerror() : plugin.missing.front());
    auto names = ExportedFunctions(path);
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kExportCount));
    for (const std::string& name : names)
        EXPECT_EQ(name.rfind("SDK_", 0), 0u) << name;
}

void PluginTest::SetUp()
{
    Plugin& plugin = LoadedPlugin(setup.path);
    ASSERT_TRUE(plugin.Loaded());
    PlatformClock::SetTimeZone("UTC");
    PlatformClock::SetVirtual(1717243200000LL);
    setup.resetVendor();
    host::Clear();
    ASSERT_EQ(plugin.SDK_Init(&host::OnDisconnect, 0, setup.initUser), 0);
    // The library outlives a single test, so a switch that one test changed is set again for the
    // next.
    plugin.SDK_SetPrintDebugSwitch(2);
}

void PluginTest::TearDown()
{
    LoadedPlugin(setup.path).SDK_CleanUp();
    setup.resetVendor();
    PlatformClock::SetReal();
}

std::int32_t PluginTest::Login(std::int32_t hostId)
{
    return LoadedPlugin(setup.path)
        .SDK_Login(hostId, setup.address.c_str(), setup.port, "admin", "admin123", nullptr, 0);
}

#include "win/Handles.h"

#include <mutex>

namespace {

std::mutex g_eventMutex;
std::vector<HostEvent> g_events;  // guarded by g_eventMutex

// Copies the buffer, so an event does not depend on the caller's memory once the callback has
// returned. Null data gives empty bytes, while the reported length still stands in the words.
void Note(const char* what, std::vector<std::int64_t> words, const void* data = nullptr, std::size_t length = 0)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::lock_guard lock(g_eventMutex);
    g_events.push_back({what, std::move(words),
                        bytes ? std::vector<std::uint8_t>(bytes, bytes + length) : std::vector<std::uint8_t>{}});
}

}  // namespace

namespace host {

void Clear()
{
    std::lock_guard lock(g_eventMutex);
    g_events.clear();
}

std::vector<HostEvent> Events(const std::string& what)
{
    std::lock_guard lock(g_eventMutex);
    std::vector<HostEvent> out;
    for (const HostEvent& e : g_events) {
        if (what.empty() || e.what == what)
            out.push_back(e);
    }
    return out;
}

std::size_t Count(const std::string& what)
{
    // Takes no lock of its own: Events locks the mutex, which is not recursive. An empty name
    // counts all events.
    return Events(what).size();
}

void OnDisconnect(std::int32_t hostId, SdkMessCallBackV30 v30, DWORD user)
{
    Note("disconnect", {hostId, v30 ? 1 : 0, user});
}

void OnMessage(std::int32_t type, std::int32_t hostId, char* buffer, DWORD length, std::int32_t zero, DWORD user)
{
    Note("message", {type, hostId, length, zero, user}, buffer, length);
}

void OnMessV30(std::int32_t nine, char*, DWORD user)
{
    Note("messV30", {nine, user});
}

void OnRealData(std::int32_t hostId, DWORD kind, BYTE* buffer, DWORD length, DWORD streamUser, DWORD user)
{
    Note("real", {hostId, kind, length, streamUser, user}, buffer, length);
}

void OnRealDataV30(std::int32_t two, SdkStreamDesc* stream, DWORD user)
{
    // The descriptor carries its data as a 32-bit handle, which must become a pointer before Note
    // can copy from it.
    Note("realV30", {two, stream->size, stream->hostId, stream->kind, stream->length, user},
         Handle32ToPtr(stream->data), stream->length);
}

void OnPlayData(std::int32_t hostId, DWORD kind, BYTE* buffer, DWORD length, DWORD user)
{
    Note("playData", {hostId, kind, length, user}, buffer, length);
}

void OnPlayDataV30(std::int32_t three, SdkStreamDesc* stream, DWORD user)
{
    Note("playDataV30", {three, stream->size, stream->hostId, stream->kind, stream->length, user},
         Handle32ToPtr(stream->data), stream->length);
}

void OnPlayPos(std::int32_t hostId, DWORD total, DWORD position, DWORD user)
{
    Note("playPos", {hostId, total, position, user});
}

void OnPlayPosV30(std::int32_t four, SdkPosDesc* position, DWORD user)
{
    Note("playPosV30", {four, position->size, position->hostId, position->position, user});
}

void OnTalkData(std::int32_t hostId, char* buffer, DWORD length, DWORD user)
{
    Note("talk", {hostId, length, user}, buffer, length);
}

}  // namespace host

SdkTime MakeTime(int year, int month, int day, int hour, int minute, int second)
{
    return SdkTime{28, year, month, day, hour, minute, second};
}

/*
 * Runs one input through the operation-log parser, builds a database row from the parsed result
 * and ends the process if a text field of that row has no terminator. The parser asks its host for
 * names and states; the host answers with fixed values and with an organisation cache filled from
 * a small tree built in memory. Host and parser live from the first call to the end of the
 * process, so the inputs of one run are parsed in sequence by the same objects, while the row
 * starts anew for each input.
 */
#include "LogFuzzEntry.h"

#include "users/LogRecordParser.h"
#include "users/LogStore.h"

#include "model/OrganizationCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// A site of one recorder with channels and an alarm input, one camera, an alarm host with a zone,
// an iDms with a channel and a VMS server, so that every lookup can hit and miss.
class FakeSite : public IOrganizationSource {
public:
    bool IsReady() override { return true; }
    // Each call builds a new tree with new and hangs it below the given root. The site keeps no
    // pointer to it, so the trees of two calls share no nodes.
    int CopyOrganization(CFLOrganization* root) override
    {
        auto* department = new CFLDepartment();
        department->departmentId = 1;
        auto* dvr = new CFLDevice();
        std::strcpy(dvr->deviceId, "100");
        std::strcpy(dvr->deviceType, "DVR");
        std::strcpy(dvr->name, "Gate DVR");
        // The loop index serves as channel number, as key and as part of the name: channels 0 to 3
        // exist, the last being "Gate 3", and number 4 is a miss on this recorder.
        for (int number = 0; number < 4; ++number) {
            auto* channel = new CFLChannel();
            channel->number = number;
            std::snprintf(channel->name, sizeof channel->name, "Gate %d", number);
            dvr->AddChannel(number, channel);
        }
        auto* input = new CFLAlarm();
        input->number = 3;
        std::strcpy(input->name, "Door");
        dvr->AddAlarm(3, input);
        department->AddDevice(0, dvr);
        auto* camera = new CFLDevice();
        std::strcpy(camera->deviceId, "200");
        std::strcpy(camera->deviceType, "IPC");
        std::strcpy(camera->name, "Lobby");
        department->AddDevice(0, camera);
        auto* host = new CFLAlarmHost();
        std::strcpy(host->hostId, "H-1");
        std::strcpy(host->name, "Perimeter");
        auto* zone = new CFLHostChannel();
        // Zone 4 lies outside the recorder's channels 0 to 3, so a lookup that mixes up the two
        // kinds of number finds nothing.
        zone->number = 4;
        std::strcpy(zone->name, "Fence");
        host->AddChannel(4, zone);
        department->AddAlarmHost(0, host);
        auto* idms = new CFLiDms();
        std::strcpy(idms->idmsId, "I-1");
        auto* idmsChannel = new CFLiDmsChannel();
        idmsChannel->number = 2;
        idms->AddChannel(2, idmsChannel);
        department->AddIDms(0, idms);
        auto* server = new CFLServer();
        std::strcpy(server->serverId, "S-1");
        department->AddServer(0, server);
        root->AddDepartment(0, department);
        return 0;
    }
    // The comma expression stores the state first and then returns 0; the assigned 1 is not the
    // return value.
    int GetDeviceOnlineState(const char*, int* state) override { return *state = 1, 0; }
    int GetServerOnlineState(const char*, int* state) override { return *state = 1, 0; }
    int GetAlarmHostOnlineState(const char*, int* state) override { return *state = 1, 0; }
    int GetIdmsOnlineState(const char*, int, int* state) override { return *state = 1, 0; }
    // Reports failure with a count of 0 and leaves the array pointer untouched, so a caller must
    // not read the array.
    int GetWindowStreams(int, LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetChannelStreams(const char*, int, int, LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetAllStreams(LogicStreamInfo**, int* count) override { return *count = 0, -1; }
    int GetRecordState(const char*, int, int) override { return 0; }
    int GetChannelStreamStatus(const char*, int, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, int, std::int64_t) override { return 0; }
};

class FuzzHost : public ILogHost {
public:
    // Members are ready before the constructor body runs, so the cache can already be filled from
    // the site here.
    FuzzHost() { cache.Rebuild(); }
    std::wstring TranslateText(const wchar_t* key) override { return key; }
    int GetLanguageId() override { return 2; }
    std::wstring IDmsAlarmName(int code) override { return L"iDms " + std::to_wstring(code); }
    COrganizationCache* Organization() override { return &cache; }
    // For the slice grid the low four bits are the index, so every id lands in 0 to 15: 18 gives 2
    // and -1 gives 15. The main grid takes only 0 to 63 as they are; everything else yields -1,
    // the miss.
    int GridWindowIndex(LogVideoGrid grid, int windowId) override
    {
        if (grid == LogVideoGrid::Slice)
            return windowId & 15;
        return grid == LogVideoGrid::Main && windowId >= 0 && windowId < 64 ? windowId : -1;
    }
    void GetUserAndServer(std::wstring& server, std::wstring& user) override
    {
        server = L"10.0.0.5";
        user = L"admin";
    }
    std::wstring ProgramFolder() override { return L""; }
    bool IsLoggedIn() override { return true; }
    bool IsOrganizationReady() override { return true; }
    bool IsClosing() override { return false; }
    bool TakeRestart() override { return false; }
    bool IsLockCodeConfirmed() override { return false; }
    int LogCount() override { return 500; }
    VELA_SQLITE_HANDLE Database() override { return nullptr; }
    void ForgetDatabase() override {}
    void ClearDatabaseNotice() override {}
    bool DatabaseNoticeArrived() override { return true; }
    std::vector<std::string> TakeLogTexts(std::size_t) override { return {}; }
    void StartOwnProgram() override {}
    CImageList* DeviceIcons() override { return nullptr; }
    void HidePopupWindows() override {}

private:
    // Must stay declared before the cache, which is built with its address and is destroyed before
    // it.
    FakeSite site;
    COrganizationCache cache{&site};
};

// Every text field ends inside itself.
bool Terminated(const char* field, std::size_t size)
{
    // The search stops at the field's size, so a missing terminator is found without reading past
    // the field. The size has to come from sizeof on the array itself.
    return std::memchr(field, '\0', size) != nullptr;
}

}  // namespace

int LogFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first call and before the parser, which is constructed from it; statics are
    // destroyed in reverse order, so the parser goes first.
    static FuzzHost host;
    // One parser for the whole run: what a record leaves for the next is part of the behaviour.
    static CLogRecordParser parser(host);
    LogRow row;
    // The flag is not looked at after parsing, so a row is built and checked whichever way the
    // parser sets it.
    bool store = true;
    // The view carries its own length: the input needs no terminator and may hold zero bytes.
    parser.Parse(std::string_view(reinterpret_cast<const char*>(data), size), row, store);
    const tagLogData stored = BuildLogData(row, L"admin", 2);
    // Calling abort, unlike assert, also works in builds with NDEBUG, and makes the input show up
    // as a crash.
    if (!Terminated(stored.time, sizeof stored.time) || !Terminated(stored.details, sizeof stored.details) ||
        !Terminated(stored.operation, sizeof stored.operation) || !Terminated(stored.result, sizeof stored.result) ||
        !Terminated(stored.objectId, sizeof stored.objectId) || !Terminated(stored.user, sizeof stored.user))
        std::abort();
    return 0;
}

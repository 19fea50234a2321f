// The SDK_* interface over the context-based control client (plug-in type 15): login, live video,
// key frames, PTZ, talk, channel names and the LAN search. Everything else is not offered.

#include "Logger.h"
#include "PlusCallBack.h"
#include "RookVendor.h"
#include "SdkCommon.h"
#include "SdkExports.h"
#include "win/Handles.h"
#include "win/Time.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

const std::int32_t kPluginTypeNumber = 15;

namespace {

constexpr std::int32_t kHeadSize = 326;
constexpr std::size_t kLanCapacity = 1000;
constexpr DWORD kSearchWaitMs = 10000;
constexpr DWORD kSearchPollMs = 10;
constexpr std::size_t kTitleSize = 32;
constexpr std::size_t kLanTextOffset = offsetof(RookDevLanEntry, address);

// One per login: the live stream it holds and the block that opens a stream on its device.
struct RookConnection {
    std::mutex mutex;
    RookDevContext streamContext = 0;  // guarded by mutex
    RookDevStreamBlock streamBlock{};  // guarded by mutex
};

// The answers of the running LAN search, filled on the vendor's thread while the search waits.
struct LanSearch {
    CLockSection lock;
    std::unique_ptr<std::vector<RookDevLanEntry>> entries;  // guarded by lock; made by SDK_Init
    std::size_t found = 0;                                   // guarded by lock
    bool finished = false;                                   // guarded by lock
    RookDevContext context = 0;                              // guarded by lock
};

LanSearch& Search()
{
    static LanSearch* search = new LanSearch();
    return *search;
}

int VendorError(const RookVendorTable* vendor)
{
    return vendor ? vendor->getLastError() : 0;
}

BOOL OnConnectionState(RookDevContext context, std::int32_t state, DWORD, DWORD)
{
    if (state == 0) {
        if (auto dispatcher = PlusCallBack::Existing())
            dispatcher->OnDisconnect(static_cast<std::int32_t>(context));
    }
    return 1;
}

std::int32_t OnStreamData(RookDevContext context, RookDevFrameBlock* frame, DWORD)
{
    if (!frame)
        return 0;
    DWORD kind = frame->frameType == ROOKDEV_FRAME_HEADER ? SDK_STREAM_HEADER : SDK_STREAM_DATA;
    auto* data = Handle32ToPtrAs<BYTE>(frame->data);
    if (auto dispatcher = PlusCallBack::Existing())
        dispatcher->OnRealData(static_cast<std::int32_t>(context), kind, data, frame->length, 0);
    return 0;
}

bool SameDeviceText(const RookDevLanEntry& a, const RookDevLanEntry& b)
{
    constexpr std::size_t space = sizeof(RookDevLanEntry) - kLanTextOffset;
    const char* left = reinterpret_cast<const char*>(&a) + kLanTextOffset;
    const char* right = reinterpret_cast<const char*>(&b) + kLanTextOffset;
    return std::strncmp(left, right, space) == 0;
}

BOOL OnLanDevice(const RookDevLanEntry* entry, DWORD)
{
    if (!entry)
        return 1;
    LanSearch& search = Search();
    CLockGuard guard(search.lock);
    if (!search.entries)
        return 1;
    for (std::size_t i = 0; i < search.found; ++i) {
        if (SameDeviceText((*search.entries)[i], *entry)) {
            search.finished = true;
            return 1;
        }
    }
    if (search.found < search.entries->size())
        (*search.entries)[search.found++] = *entry;
    return 1;
}

void EndSearchContext(const RookVendorTable* vendor)
{
    RookDevContext context;
    {
        CLockGuard guard(Search().lock);
        context = Search().context;
        Search().context = 0;
    }
    if (context && vendor) {
        vendor->stopDiscovery(context);
        vendor->destroyContext(context);
    }
}

std::shared_ptr<RookConnection> ConnectionOf(std::int32_t login)
{
    return std::static_pointer_cast<RookConnection>(PlusCallBack::GetInstance()->GetConnection(login));
}

std::int32_t RealPlay(std::int32_t login, std::int32_t hostId, SdkRealDataCallBack callback,
                      SdkRealDataCallBackV30 callbackV30, DWORD user, HWND window, std::int32_t streamType)
{
    if (login == 0) {
        KVN_LOG(LOG_ERROR, "TMCC_Init fail");
        return SDK_ERR_REALPLAY_FAILED;
    }
    const RookVendorTable* vendor = RookVendor();
    RookDevContext stream = vendor ? vendor->createContext(ROOKDEV_CONTEXT_STREAM) : 0;
    if (stream == 0) {
        KVN_LOG(LOG_ERROR, "TMCC_Init fail, error = %d", VendorError(vendor));
        return SDK_ERR_LOGIN_FAILED;
    }
    vendor->setStreamCallback(stream, &OnStreamData, 0);
    vendor->setStreamBufferTime(stream, 0);
    vendor->setTimeout(stream, 5000);
    vendor->setAutoReconnect(stream, FALSE);
    auto connection = ConnectionOf(login);
    if (!connection) {
        vendor->destroyContext(stream);
        return SDK_ERR_REALPLAY_FAILED;
    }
    RookDevStreamBlock block;
    {
        std::lock_guard lock(connection->mutex);
        connection->streamBlock.streamType = static_cast<std::uint8_t>(streamType);
        block = connection->streamBlock;
    }
    std::int32_t result = vendor->openStream(stream, &block, window);
    if (result != 0) {
        KVN_LOG(LOG_ERROR, "TMCC_ConnectStream fail, ret = %d, error = %d", result, VendorError(vendor));
        // A stream context that never connected is ended here, not left open on the client.
        vendor->destroyContext(stream);
        return SDK_ERR_REALPLAY_FAILED;
    }
    {
        std::lock_guard lock(connection->mutex);
        connection->streamContext = stream;
    }
    PlusCallBack::GetInstance()->AddRealPlay(hostId, static_cast<std::int32_t>(stream), callback, callbackV30, user);
    return static_cast<std::int32_t>(stream);
}

constexpr std::int32_t kPtzCommands[18] = {-1, 21, 22, 23, 24, 27, 28, 25, 26, 11, 12, 13, 14, 15, 16, 102, 100, 101};

const char* ModelName(std::int32_t model)
{
    switch (model) {
    case 13:
        return "1080P IPCamera";
    case 14:
        return "720P IPCamera";
    case 15:
        return "D1 IPCamera";
    case 16:
        return "1080P 30f IPCamera";
    default:
        return "";
    }
}

// The channel-title request: the buffer travels as a handle of the platform's table.
struct TitleRequest {
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(ROOKDEV_CHANNEL_TITLE_SIZE, 0);
    RookDevConfigRequest request{};

    explicit TitleRequest(std::int32_t channel)
    {
        std::uint32_t size = ROOKDEV_CHANNEL_TITLE_SIZE;
        std::memcpy(buffer.data(), &size, sizeof size);
        request.command = ROOKDEV_CONFIG_CHANNEL_TITLE;
        request.channel = static_cast<std::uint16_t>(channel);
        request.buffer = PtrToHandle32(buffer.data());
        request.size = ROOKDEV_CHANNEL_TITLE_SIZE;
        request.capacity = ROOKDEV_CHANNEL_TITLE_SIZE;
    }
    ~TitleRequest() { ReleaseHandle32(request.buffer); }
    TitleRequest(const TitleRequest&) = delete;
    TitleRequest& operator=(const TitleRequest&) = delete;

    char* Title() { return reinterpret_cast<char*>(buffer.data() + 4); }
};

}  // namespace

SDK_API std::int32_t SDK_Init(SdkDisconnectCallBack disconnect, std::int32_t, DWORD user)
{
    Logger::GetInstance()->SetLevel(LOG_ERROR);
    PlusCallBack::GetInstance()->SetDisconnectCallBack(disconnect, user);
    LanSearch& search = Search();
    CLockGuard guard(search.lock);
    search.entries = std::make_unique<std::vector<RookDevLanEntry>>(kLanCapacity);
    search.found = 0;
    search.finished = false;
    return SDK_OK;
}

SDK_API std::int32_t SDK_CleanUp()
{
    bool searching;
    {
        CLockGuard guard(Search().lock);
        searching = Search().context != 0;
    }
    if (searching)
        EndSearchContext(RookVendor());
    CLockGuard guard(Search().lock);
    Search().entries.reset();
    Search().found = 0;
    Search().finished = false;
    return SDK_OK;
}

SDK_API std::int32_t SDK_GetVideoHeadSize()
{
    return kHeadSize;
}

SDK_API std::int32_t SDK_GetLastError()
{
    const RookVendorTable* vendor = RookVendor();
    return vendor ? vendor->getLastError() : SDK_ERR_INIT_FAILED;
}

SDK_API std::int32_t SDK_Login(std::int32_t hostId, const char* address, std::int32_t port, const char* user,
                               const char* password, SdkDeviceInfo*, std::int32_t)
{
    if (!address || !user || !password)
        return SDK_ERR_ARGUMENT;
    const RookVendorTable* vendor = RookVendor();
    if (!vendor) {
        KVN_LOG(LOG_ERROR, "TMCC_Connect fail, error = %d", 0);
        return SDK_ERR_LOGIN_FAILED;
    }
    RookDevContext context = vendor->createContext(ROOKDEV_CONTEXT_CONTROL);
    RookDevConnectBlock connect{};
    connect.size = sizeof connect;
    std::snprintf(connect.address, sizeof connect.address, "%s", address);
    connect.port = port;
    std::snprintf(connect.user, sizeof connect.user, "%s", user);
    std::snprintf(connect.password, sizeof connect.password, "%s", password);
    connect.one = 1;
    if (context == 0 || vendor->connect(context, &connect, FALSE) != 0) {
        if (context)
            vendor->destroyContext(context);
        KVN_LOG(LOG_ERROR, "TMCC_Connect fail, error = %d", vendor->getLastError());
        return SDK_ERR_LOGIN_FAILED;
    }
    vendor->setConnectionCallback(context, &OnConnectionState, 0);

    auto connection = std::make_shared<RookConnection>();
    RookDevStreamBlock& block = connection->streamBlock;
    block.size = sizeof block;
    std::snprintf(block.address, sizeof block.address, "%s", address);
    block.port = port;
    std::snprintf(block.user, sizeof block.user, "%s", user);
    std::snprintf(block.password, sizeof block.password, "%s", password);
    block.three = 3;
    block.timeoutMs = 1000;
    PlusCallBack::GetInstance()->AddConnection(static_cast<std::int32_t>(context), connection);
    RegisterLogin(hostId, address, port, static_cast<std::int32_t>(context));
    return static_cast<std::int32_t>(context);
}

SDK_API std::int32_t SDK_Logout(std::int32_t login)
{
    auto dispatcher = PlusCallBack::GetInstance();
    dispatcher->RemoveLogin(login);
    auto connection = std::static_pointer_cast<RookConnection>(dispatcher->GetConnection(login));
    dispatcher->RemoveConnection(login);
    const RookVendorTable* vendor = RookVendor();
    if (!vendor)
        return login != 0 ? SDK_ERR_LOGOUT_FAILED : SDK_OK;
    if (connection) {
        RookDevContext stream;
        {
            std::lock_guard lock(connection->mutex);
            stream = connection->streamContext;
            connection->streamContext = 0;
        }
        if (stream) {
            vendor->closeStream(stream);
            vendor->destroyContext(stream);
        }
    }
    if (login != 0) {
        vendor->disconnect(static_cast<RookDevContext>(login));
        vendor->destroyContext(static_cast<RookDevContext>(login));
    }
    return SDK_OK;
}

SDK_API std::int32_t SDK_RealPlay(std::int32_t login, std::int32_t hostId, std::int32_t, SdkRealDataCallBack callback,
                                  DWORD user, std::int32_t, HWND window, std::int32_t streamType, std::int32_t)
{
    return RealPlay(login, hostId, callback, nullptr, user, window, streamType);
}

SDK_API std::int32_t SDK_RealPlay_V30(std::int32_t login, std::int32_t hostId, std::int32_t,
                                      SdkRealDataCallBackV30 callback, DWORD user, std::int32_t, HWND window,
                                      std::int32_t streamType, std::int32_t)
{
    return RealPlay(login, hostId, nullptr, callback, user, window, streamType);
}

SDK_API std::int32_t SDK_StopRealPlay(std::int32_t playHandle)
{
    const RookVendorTable* vendor = playHandle != 0 ? RookVendor() : nullptr;
    if (!vendor) {
        KVN_LOG(LOG_ERROR, "TMCC_Init fail");
        return SDK_ERR_STOP_REALPLAY_FAILED;
    }
    auto stream = static_cast<RookDevContext>(playHandle);
    vendor->closeStream(stream);
    vendor->destroyContext(stream);
    auto record = PlusCallBack::GetInstance()->FindConnection([stream](void* candidate) {
        auto* connection = static_cast<RookConnection*>(candidate);
        std::lock_guard lock(connection->mutex);
        return connection->streamContext == stream;
    });
    if (auto* connection = static_cast<RookConnection*>(record.get())) {
        std::lock_guard lock(connection->mutex);
        if (connection->streamContext == stream)
            connection->streamContext = 0;
    }
    return SDK_OK;
}

SDK_API std::int32_t SDK_MakeKeyFrame(std::int32_t login, std::int32_t, std::int32_t)
{
    const RookVendorTable* vendor = RookVendor();
    return vendor && vendor->requestKeyFrame(static_cast<RookDevContext>(login)) == 0 ? SDK_OK
                                                                                      : SDK_ERR_KEYFRAME_FAILED;
}

SDK_API std::int32_t SDK_QueryRecordFile(std::int32_t, std::int32_t, std::int32_t, SdkTime*, SdkTime*, std::int32_t,
                                         SdkRecordFile*, std::int32_t*, std::int32_t, std::int32_t, std::int32_t, void*)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_PlayBackByRecordFile(std::int32_t, std::int32_t, const char*, HWND, SdkPlayBackPosCallBack,
                                              std::int32_t, SdkPlayBackDataCallBack, DWORD)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_PlayBackByRecordFile_V30(std::int32_t, std::int32_t, const char*, HWND,
                                                  SdkPlayBackPosCallBackV30, std::int32_t,
                                                  SdkPlayBackDataCallBackV30, DWORD)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_PlayBackByTime(std::int32_t, std::int32_t, std::int32_t, SdkTime*, SdkTime*, HWND,
                                        SdkPlayBackPosCallBack, std::int32_t, SdkPlayBackDataCallBack, DWORD)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_PlayBackByTime_V30(std::int32_t, std::int32_t, std::int32_t, SdkTime*, SdkTime*, HWND,
                                            SdkPlayBackPosCallBackV30, std::int32_t, SdkPlayBackDataCallBackV30, DWORD)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_StopPlayBack(std::int32_t)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_SeekPlayBack(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return SDK_ERR_SEEK_FAILED;
}

SDK_API std::int32_t SDK_PausePlayBack(std::int32_t, std::int32_t)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_SetMessageCallBack(SdkMessageCallBack, DWORD)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_StartListen(std::int32_t)
{
    return SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_StopListen(std::int32_t, std::int32_t)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_StartTalk(std::int32_t hostId, std::int32_t, std::int32_t, SdkTalkFormat* format,
                                   SdkTalkDataCallBack callback, DWORD user)
{
    if (!format)
        return SDK_ERR_ARGUMENT;
    const RookVendorTable* vendor = RookVendor();
    RookDevContext context = vendor ? vendor->createContext(ROOKDEV_CONTEXT_TALK) : 0;
    if (context == 0)
        return SDK_ERR_START_TALK_FAILED;
    if (vendor->startTalk(context, 0) != 0) {
        vendor->destroyContext(context);
        return SDK_ERR_START_TALK_FAILED;
    }
    RegisterTalk(hostId, static_cast<std::int32_t>(context), *format, callback, user);
    return static_cast<std::int32_t>(context);
}

SDK_API std::int32_t SDK_StopTalk(std::int32_t talkHandle)
{
    PlusCallBack::GetInstance()->RemoveTalkContext(talkHandle);
    const RookVendorTable* vendor = RookVendor();
    if (!vendor)
        return SDK_ERR_STOP_TALK_FAILED;
    auto context = static_cast<RookDevContext>(talkHandle);
    vendor->stopTalk(context);
    vendor->destroyContext(context);
    return SDK_OK;
}

SDK_API std::int32_t SDK_SendTalkData(std::int32_t, const char*, std::int32_t)
{
    return SDK_OK;
}

SDK_API std::int32_t SDK_PtzControl(std::int32_t, std::int32_t channel, std::int32_t command, std::int32_t stop,
                                    std::int32_t, std::int32_t param2, std::int32_t)
{
    const RookVendorTable* vendor = RookVendor();
    RookDevContext context = vendor ? vendor->createContext(ROOKDEV_CONTEXT_CONTROL) : 0;
    if (context == 0) {
        KVN_LOG(LOG_WARN, "fail to adapt ptz cmd to RookPlus");
        return SDK_ERR_NOT_ADAPTED;
    }
    // Each command has a context of its own, ended as soon as the command is sent.
    if (vendor->openPtz(context, channel, 0) != 0) {
        KVN_LOG(LOG_WARN, "fail to adapt ptz cmd to RookPlus");
        vendor->destroyContext(context);
        return SDK_ERR_NOT_ADAPTED;
    }
    std::int32_t result = vendor->ptzCommand(context, MapCommand(kPtzCommands, command), static_cast<BYTE>(stop), param2);
    vendor->destroyContext(context);
    return result == 0 ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetNetDevInfo(SdkNetDevice* devices, std::int32_t* count, std::int32_t)
{
    if (!devices || !count || *count <= 0)
        return SDK_ERR_ARGUMENT;
    const RookVendorTable* vendor = RookVendor();
    if (!vendor)
        return SDK_ERR_ARGUMENT;
    LanSearch& search = Search();
    {
        CLockGuard guard(search.lock);
        if (!search.entries)
            return SDK_ERR_ARGUMENT;
    }
    EndSearchContext(vendor);
    RookDevContext context = vendor->createContext(ROOKDEV_CONTEXT_SEARCH);
    if (context == 0)
        return SDK_ERR_ARGUMENT;
    {
        CLockGuard guard(search.lock);
        search.context = context;
    }
    vendor->setDiscoveryCallback(context, &OnLanDevice, 0);
    vendor->startDiscovery(context);

    auto finished = [&search] {
        CLockGuard guard(search.lock);
        return search.finished;
    };
    DWORD started = GetTickCount();
    vendor->refreshDiscovery(context);
    while (!finished()) {
        DWORD now = GetTickCount();
        Sleep(kSearchPollMs);
        if (finished() || now - started >= kSearchWaitMs)
            break;
    }
    EndSearchContext(vendor);

    CLockGuard guard(search.lock);
    if (!search.entries)
        return SDK_ERR_ARGUMENT;
    std::size_t n = search.found < static_cast<std::size_t>(*count) ? search.found : static_cast<std::size_t>(*count);
    for (std::size_t i = 0; i < n; ++i) {
        const RookDevLanEntry& e = (*search.entries)[i];
        const char* raw = reinterpret_cast<const char*>(&e);
        SdkNetDevice device{};
        device.type = kPluginTypeNumber;
        CopyBoundedText(device.address, sizeof device.address, raw + kLanTextOffset, sizeof e - kLanTextOffset, 15);
        device.port = e.port;
        CopyBoundedText(device.secondAddress, sizeof device.secondAddress, e.mask, sizeof e - offsetof(RookDevLanEntry, mask),
                        15);
        CopyBoundedText(device.name, sizeof device.name, ModelName(e.model), 32, 31);
        devices[i] = device;
    }
    *count = static_cast<std::int32_t>(n);
    search.found = 0;
    search.finished = false;
    std::fill(search.entries->begin(), search.entries->end(), RookDevLanEntry{});
    return SDK_OK;
}

SDK_API std::int32_t SDK_SetChannelName(std::int32_t login, std::int32_t channel, const char* name)
{
    if (!name || std::strlen(name) >= kTitleSize)
        return SDK_ERR_ARGUMENT;
    const RookVendorTable* vendor = RookVendor();
    if (!vendor)
        return SDK_ERR_ARGUMENT;
    auto context = static_cast<RookDevContext>(login);
    TitleRequest title(channel);
    if (vendor->getConfig(context, &title.request) != 0)
        return SDK_ERR_ARGUMENT;
    std::memset(title.Title(), 0, kTitleSize);
    std::memcpy(title.Title(), name, std::strlen(name));
    std::int32_t set = vendor->setConfig(context, &title.request);
    vendor->saveConfig(context);
    return set == 0 ? SDK_OK : SDK_ERR_ARGUMENT;
}

SDK_API std::int32_t SDK_GetChannelName(std::int32_t login, std::int32_t channel, char* buffer, std::int32_t length)
{
    if (!buffer || length < static_cast<std::int32_t>(kTitleSize))
        return SDK_ERR_ARGUMENT;
    const RookVendorTable* vendor = RookVendor();
    if (!vendor)
        return SDK_ERR_ARGUMENT;
    TitleRequest title(channel);
    if (vendor->getConfig(static_cast<RookDevContext>(login), &title.request) != 0)
        return SDK_ERR_ARGUMENT;
    CopyBoundedText(buffer, static_cast<std::size_t>(length), title.Title(), kTitleSize, kTitleSize - 1);
    return SDK_OK;
}


#pragma once
// The process-wide dispatcher of a plug-in: the exports register logins and streams here, the
// vendor callbacks come here with the vendor's handles, and the host's callbacks go out with the
// host's ids and user words. Every host callback is made after the table lock is left, so a host
// may call back into the plug-in from inside its callback.

#include "model/LockSection.h"
#include "SdkTypes.h"
#include "model/ThreadBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

constexpr int kInputAlarmCount = 16;
constexpr int kChannelAlarmCount = 64;
// An alarm state older than this many seconds is cleared and reported once by the expiry pass.
constexpr std::int64_t kAlarmExpirySeconds = 5;

struct LoginRecord {
    std::int32_t hostId;
    char address[256];
    std::uint16_t port;
    std::int32_t loginHandle;
    std::uint8_t inputFlags[kInputAlarmCount];
    std::int64_t inputTimes[kInputAlarmCount];
    std::uint8_t videoLossFlags[kChannelAlarmCount];
    std::int64_t videoLossTimes[kChannelAlarmCount];
    std::uint8_t motionFlags[kChannelAlarmCount];
    std::int64_t motionTimes[kChannelAlarmCount];
    std::uint8_t tamperFlags[kChannelAlarmCount];
    std::int64_t tamperTimes[kChannelAlarmCount];
    std::uint8_t diskFullFlag;
    std::int64_t diskFullTime;
    std::uint8_t diskErrorFlag;
    std::int64_t diskErrorTime;

    void Init();
    // Copies at most 255 characters of the address and always terminates it.
    void SetAddress(const char* text);
};

struct TalkContext {
    std::int32_t talkHandle = 0;
    std::int32_t encodeType = 0;
    std::int32_t word2 = 0;
    std::int32_t word3 = 0;
    // Owned by the context; a sender that holds the context keeps it alive past StopTalk.
    std::vector<std::uint8_t> frameBuffer;  // guarded by sendMutex
    std::mutex sendMutex;
};

struct TimePlayBackRequest {
    std::int32_t playbackHandle = 0;
    std::int32_t hostId = 0;
    std::int32_t login = 0;
    std::int32_t channel = 0;
    SdkTime start{};
    SdkTime end{};
    HWND window = nullptr;
    SdkPlayBackPosCallBack position = nullptr;
    SdkPlayBackPosCallBackV30 positionV30 = nullptr;
    SdkPlayBackDataCallBack data = nullptr;
    SdkPlayBackDataCallBackV30 dataV30 = nullptr;
    DWORD user = 0;
};

class PlusCallBack : public ThreadBase {
public:
    // Created on first use; null when it cannot be created. Vendor threads hold their reference
    // for the length of one dispatch, so Release never frees a dispatcher in use.
    static std::shared_ptr<PlusCallBack> GetInstance();
    // The dispatcher if one exists, without creating it (for vendor callbacks).
    static std::shared_ptr<PlusCallBack> Existing();
    static void Release();

    PlusCallBack();
    ~PlusCallBack() override;

    void SetDisconnectCallBack(SdkDisconnectCallBack callback, DWORD user);
    void SetMessageCallBack(SdkMessageCallBack callback, DWORD user);
    void AddMessCallBackV30(std::int32_t login, SdkMessCallBackV30 callback, DWORD user);
    void AddRealPlay(std::int32_t hostId, std::int32_t playHandle, SdkRealDataCallBack callback,
                     SdkRealDataCallBackV30 callbackV30, DWORD user);
    void AddPlayBack(std::int32_t hostId, std::int32_t playbackHandle, SdkPlayBackPosCallBack position,
                     SdkPlayBackDataCallBack data, DWORD user, SdkPlayBackPosCallBackV30 positionV30,
                     SdkPlayBackDataCallBackV30 dataV30);
    void AddTalk(std::int32_t hostId, std::int32_t talkHandle, SdkTalkDataCallBack callback, DWORD user);
    void AddLogin(const LoginRecord& record);
    void RemoveLogin(std::int32_t login);
    void AddTalkContext(std::shared_ptr<TalkContext> context);
    void RemoveTalkContext(std::int32_t talkHandle);
    void SaveTimePlayBack(const TimePlayBackRequest& request);
    void AddConnection(std::int32_t loginContext, std::shared_ptr<void> record);
    void RemoveConnection(std::int32_t loginContext);

    std::int32_t GetHostId(std::int32_t login);
    bool HasLogin(std::int32_t login);
    std::shared_ptr<TalkContext> GetTalkContext(std::int32_t talkHandle);
    TimePlayBackRequest GetTimePlayBack(std::int32_t hostId);
    std::shared_ptr<void> GetConnection(std::int32_t loginContext);
    // Walks the connections in key order; `matches` is called under the table's lock.
    template <class Matches>
    std::shared_ptr<void> FindConnection(Matches matches);

    void OnRealData(std::int32_t playHandle, DWORD kind, BYTE* buffer, DWORD length, DWORD streamUser);
    void OnPlayBackData(std::int32_t playbackHandle, DWORD kind, BYTE* buffer, DWORD length);
    void OnPlayBackPos(std::int32_t playbackHandle, DWORD total, DWORD position);
    void OnTalkData(std::int32_t talkHandle, char* buffer, DWORD length, BYTE flag);
    void OnDisconnect(std::int32_t login);
    bool OnAlarm(std::int32_t type, std::int32_t login, char* buffer, DWORD length);
    void UpdateAlarmState(std::int32_t login, std::int32_t type, const char* buffer, DWORD length);

    // One expiry pass: clears alarm states older than five seconds and reports each cleared array.
    void ExpireAlarms();
    std::int32_t Run() override;

private:
    struct MessV30Entry {
        SdkMessCallBackV30 callback = nullptr;
        DWORD user = 0;
        std::int32_t login = 0;
    };
    struct RealPlayEntry {
        SdkRealDataCallBack callback = nullptr;
        SdkRealDataCallBackV30 callbackV30 = nullptr;
        DWORD user = 0;
        std::int32_t hostId = 0;
    };
    struct PlayBackEntry {
        SdkPlayBackPosCallBack position = nullptr;
        SdkPlayBackPosCallBackV30 positionV30 = nullptr;
        SdkPlayBackDataCallBack data = nullptr;
        SdkPlayBackDataCallBackV30 dataV30 = nullptr;
        DWORD user = 0;
        std::int32_t hostId = 0;
    };
    struct TalkEntry {
        SdkTalkDataCallBack callback = nullptr;
        DWORD user = 0;
        std::int32_t hostId = 0;
    };

    CLockSection callbackLock;
    SdkDisconnectCallBack disconnectCallback = nullptr;  // guarded by callbackLock
    DWORD disconnectUser = 0;                             // guarded by callbackLock
    SdkMessageCallBack messageCallback = nullptr;         // guarded by callbackLock
    DWORD messageUser = 0;                                // guarded by callbackLock

    CLockSection messV30Lock;
    std::map<std::int32_t, MessV30Entry> messV30;  // guarded by messV30Lock
    CLockSection realPlayLock;
    std::map<std::int32_t, RealPlayEntry> realPlays;  // guarded by realPlayLock
    CLockSection playBackLock;
    std::map<std::int32_t, PlayBackEntry> playBacks;  // guarded by playBackLock
    CLockSection talkLock;
    std::map<std::int32_t, TalkEntry> talks;  // guarded by talkLock
    CLockSection timePlayBackLock;
    std::map<std::int32_t, TimePlayBackRequest> timePlayBacks;  // guarded by timePlayBackLock
    CLockSection loginLock;
    std::map<std::int32_t, LoginRecord> logins;  // guarded by loginLock
    CLockSection talkContextLock;
    std::map<std::int32_t, std::shared_ptr<TalkContext>> talkContexts;  // guarded by talkContextLock
    CLockSection connectionLock;
    std::map<std::int32_t, std::shared_ptr<void>> connections;  // guarded by connectionLock
};

template <class Matches>
std::shared_ptr<void> PlusCallBack::FindConnection(Matches matches)
{
    CLockGuard guard(connectionLock);
    for (auto& [key, record] : connections) {
        if (record && matches(record.get()))
            return record;
    }
    return nullptr;
}

/*
 * Drives the callback dispatcher with recording host callbacks and checks who is called, in which
 * order and with which words. Each callback stores its arguments through Note in a shared, locked
 * list, and the tests compare copies of that list. The fixture starts every test with a fresh
 * dispatcher and an empty list on a virtual clock, which lets the alarm expiry be tested to the
 * second. Further tests cover locking during a callback and the lifetime of talk contexts and of
 * the dispatcher itself.
 */
#include "PlusCallBack.h"

#include "win/Handles.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// One recorded callback: its name, its numeric arguments in order, and a copy of its data where
// the callback passes one.
struct Call {
    std::string what;
    std::vector<std::int64_t> words;
    std::vector<std::uint8_t> bytes;
};

std::mutex g_mutex;
std::vector<Call> g_calls;  // guarded by g_mutex

// Copies the bytes at once, because a stream's buffer is valid only during the call. A null
// pointer records an empty vector, whatever the length.
void Note(std::string what, std::vector<std::int64_t> words, const void* data = nullptr, std::size_t length = 0)
{
    std::lock_guard lock(g_mutex);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    g_calls.push_back({std::move(what), std::move(words),
                       bytes ? std::vector<std::uint8_t>(bytes, bytes + length) : std::vector<std::uint8_t>{}});
}

// Returns a copy, so the assertions work on a stable list without holding the lock.
std::vector<Call> Calls()
{
    std::lock_guard lock(g_mutex);
    return g_calls;
}

void OnReal(std::int32_t hostId, DWORD kind, BYTE* buffer, DWORD length, DWORD streamUser, DWORD user)
{
    Note("real", {hostId, kind, length, streamUser, user}, buffer, length);
}
void OnRealV30(std::int32_t two, SdkStreamDesc* d, DWORD user)
{
    // The descriptor holds a handle, not an address, so it has to be resolved before the bytes can
    // be copied.
    Note("realV30", {two, d->size, d->hostId, d->kind, d->length, user}, Handle32ToPtr(d->data), d->length);
}
void OnPlayData(std::int32_t hostId, DWORD kind, BYTE*, DWORD length, DWORD user)
{
    Note("playData", {hostId, kind, length, user});
}
void OnPlayDataV30(std::int32_t three, SdkStreamDesc* d, DWORD user)
{
    Note("playDataV30", {three, d->hostId, d->kind, d->length, user});
}
void OnPos(std::int32_t hostId, DWORD total, DWORD position, DWORD user)
{
    Note("pos", {hostId, total, position, user});
}
void OnPosV30(std::int32_t four, SdkPosDesc* d, DWORD user)
{
    Note("posV30", {four, d->size, d->hostId, d->position, user});
}
void OnMessage(std::int32_t type, std::int32_t hostId, char* buffer, DWORD length, std::int32_t zero, DWORD user)
{
    Note("message", {type, hostId, length, zero, user}, buffer, length);
}
void OnMessV30(std::int32_t nine, char*, DWORD user)
{
    Note("messV30", {nine, user});
}
void OnDisconnectHost(std::int32_t hostId, SdkMessCallBackV30 v30, DWORD user)
{
    // Encodes the callback as 1 for OnMessV30, 2 for some other function and 0 for none, so that
    // it fits among the numeric words.
    Note("disconnect", {hostId, v30 == &OnMessV30 ? 1 : (v30 ? 2 : 0), user});
}
void OnTalk(std::int32_t hostId, char*, DWORD length, DWORD user)
{
    Note("talk", {hostId, length, user});
}

class PlusCallBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        PlatformClock::SetVirtual(1700000000000LL);
        // Discards an instance left by earlier code before asking for one; otherwise its
        // registrations would leak into this test.
        PlusCallBack::Release();
        dispatcher = PlusCallBack::GetInstance();
        std::lock_guard lock(g_mutex);
        g_calls.clear();
    }
    void TearDown() override
    {
        // The fixture's own reference has to go as well, because a released dispatcher lives on
        // while somebody holds it.
        dispatcher.reset();
        PlusCallBack::Release();
        PlatformClock::SetReal();
    }

    // Registers a login so that the dispatcher can translate the device's login handle into the
    // host's id.
    void Login(std::int32_t handle, std::int32_t hostId)
    {
        LoginRecord record;
        record.Init();
        record.hostId = hostId;
        record.loginHandle = handle;
        dispatcher->AddLogin(record);
    }

    std::shared_ptr<PlusCallBack> dispatcher;
};

TEST_F(PlusCallBackTest, LiveDataReachesPlainThenV30WithHostIdAndKind)
{
    // Play handle 7 belongs to host id 42. The 99 is the user word given at registration, while
    // the 5 below comes with each data call.
    dispatcher->AddRealPlay(42, 7, &OnReal, &OnRealV30, 99);
    BYTE frame[4] = {1, 2, 3, 4};
    dispatcher->OnRealData(7, SDK_STREAM_HEADER, frame, 4, 5);
    dispatcher->OnRealData(7, 9, frame, 4, 5);   // unknown kind
    dispatcher->OnRealData(8, 2, frame, 4, 5);   // unknown handle
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "real");
    EXPECT_EQ(calls[0].words, (std::vector<std::int64_t>{42, 1, 4, 5, 99}));
    EXPECT_EQ(calls[1].what, "realV30");
    // Constant 2, record size 20, host id, kind, length and user word; the 5 has no place in the
    // V30 form.
    EXPECT_EQ(calls[1].words, (std::vector<std::int64_t>{2, 20, 42, 1, 4, 99}));
    EXPECT_EQ(calls[1].bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(PlusCallBackTest, SecondRegistrationOfAHandleReplacesTheFirst)
{
    dispatcher->AddRealPlay(1, 7, &OnReal, nullptr, 10);
    // Same handle, other host id and only a V30 callback. If the first entry survived, OnReal
    // would add a second call.
    dispatcher->AddRealPlay(2, 7, nullptr, &OnRealV30, 20);
    BYTE b = 0;
    dispatcher->OnRealData(7, 2, &b, 1, 0);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "realV30");
    EXPECT_EQ(calls[0].words[2], 2);
}

TEST_F(PlusCallBackTest, PlaybackWithBothCallbacksUsesV30AndDropsTheEnd)
{
    // Handle 30 has both kinds of callback, handle 31 only the plain ones.
    dispatcher->AddPlayBack(5, 30, &OnPos, &OnPlayData, 77, &OnPosV30, &OnPlayDataV30);
    dispatcher->AddPlayBack(6, 31, &OnPos, &OnPlayData, 78, nullptr, nullptr);
    BYTE b = 0;
    dispatcher->OnPlayBackData(30, 2, &b, 1);
    // Kind 3 is the end of the stream. It is dropped for handle 30, while handle 31 gets it
    // through the plain callback.
    dispatcher->OnPlayBackData(30, 3, &b, 1);
    dispatcher->OnPlayBackData(31, 3, &b, 1);
    dispatcher->OnPlayBackPos(30, 100, 37);
    dispatcher->OnPlayBackPos(31, 100, 37);
    // Handle 32 was never registered, so this adds no call.
    dispatcher->OnPlayBackPos(32, 100, 37);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].what, "playDataV30");
    EXPECT_EQ(calls[0].words, (std::vector<std::int64_t>{3, 5, 2, 1, 77}));
    EXPECT_EQ(calls[1].what, "playData");
    EXPECT_EQ(calls[1].words, (std::vector<std::int64_t>{6, 3, 1, 78}));
    EXPECT_EQ(calls[2].what, "posV30");
    // The V30 position carries 37 but not the total of 100; the 12 is the record's size.
    EXPECT_EQ(calls[2].words, (std::vector<std::int64_t>{4, 12, 5, 37, 77}));
    EXPECT_EQ(calls[3].what, "pos");
    EXPECT_EQ(calls[3].words, (std::vector<std::int64_t>{6, 100, 37, 78}));
}

TEST_F(PlusCallBackTest, TalkDataGoesOutOnlyWhenItComesFromTheDevice)
{
    dispatcher->AddTalk(9, 50, &OnTalk, 3);
    char audio[8] = {};
    // The last argument tells the direction: 0 is held back, 1 is forwarded. Handle 51 is unknown
    // and yields nothing.
    dispatcher->OnTalkData(50, audio, 8, 0);
    dispatcher->OnTalkData(50, audio, 8, 1);
    dispatcher->OnTalkData(51, audio, 8, 1);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].words, (std::vector<std::int64_t>{9, 8, 3}));
}

TEST_F(PlusCallBackTest, AlarmRoutingFollowsTypeHostIdAndV30Entry)
{
    char state[16] = {1};
    // False means that no message callback is set. Once one is set, the ignored alarms below still
    // return true.
    EXPECT_FALSE(dispatcher->OnAlarm(2, 100, state, 16));  // no message callback yet
    dispatcher->SetMessageCallBack(&OnMessage, 55);
    Login(100, 4);
    Login(101, 0);
    // Type 0 is accepted but reported to nobody.
    EXPECT_TRUE(dispatcher->OnAlarm(0, 100, state, 16));
    EXPECT_TRUE(dispatcher->OnAlarm(2, 101, state, 16));   // host id 0: ignored
    EXPECT_TRUE(dispatcher->OnAlarm(18, 100, state, 16));  // no V30 entry: plain callback
    dispatcher->AddMessCallBackV30(100, &OnMessV30, 66);
    EXPECT_TRUE(dispatcher->OnAlarm(18, 100, state, 16));
    // Type 3 goes to the plain callback even though login 100 now has a V30 entry; only type 18
    // took that route here.
    EXPECT_TRUE(dispatcher->OnAlarm(3, 100, state, 16));
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "message");
    EXPECT_EQ(calls[0].words, (std::vector<std::int64_t>{18, 4, 16, 0, 55}));
    EXPECT_EQ(calls[1].what, "messV30");
    // The user word is the 55 of the message callback, not the 66 given with the V30 entry.
    EXPECT_EQ(calls[1].words, (std::vector<std::int64_t>{9, 55}));
    EXPECT_EQ(calls[2].words[0], 3);
}

TEST_F(PlusCallBackTest, DisconnectCarriesTheV30EntryOrTheInitUserWord)
{
    dispatcher->OnDisconnect(100);  // no callback, unknown login
    dispatcher->SetDisconnectCallBack(&OnDisconnectHost, 11);
    Login(100, 4);
    Login(101, 5);
    // Host id -1 suppresses the notice, as does the unregistered login 103, which leaves two calls
    // from four disconnects.
    Login(102, -1);
    dispatcher->AddMessCallBackV30(101, &OnMessV30, 66);
    dispatcher->OnDisconnect(100);
    dispatcher->OnDisconnect(101);
    dispatcher->OnDisconnect(102);
    dispatcher->OnDisconnect(103);
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].words, (std::vector<std::int64_t>{4, 0, 11}));
    // Here the V30 entry's own user word 66 replaces the 11 set with the disconnect callback.
    EXPECT_EQ(calls[1].words, (std::vector<std::int64_t>{5, 1, 66}));
}

TEST_F(PlusCallBackTest, AlarmStatesExpireAfterMoreThanFiveSecondsAndAreReportedOnce)
{
    dispatcher->SetMessageCallBack(&OnMessage, 1);
    Login(100, 4);
    char motion[70] = {};
    motion[3] = 1;
    // Channel index 69 lies past the recorded range, so the report below has 64 bytes, not 70.
    motion[69] = 1;  // beyond the 64 channels: not recorded
    dispatcher->UpdateAlarmState(100, SDK_ALARM_MOTION, motion, sizeof motion);
    PlatformClock::Advance(1000);
    dispatcher->UpdateAlarmState(100, SDK_ALARM_DISK_FULL, nullptr, 0);  // no buffer: ignored
    char one = 1;
    // Recorded one second after the motion alarm, so it expires one second later.
    dispatcher->UpdateAlarmState(100, SDK_ALARM_DISK_FULL, &one, 1);
    dispatcher->UpdateAlarmState(999, SDK_ALARM_DISK_ERROR, &one, 1);  // unknown login
    PlatformClock::Advance(4000);
    // An age of exactly 5 s is not enough; the limit must be exceeded.
    dispatcher->ExpireAlarms();  // motion 5 s old: stays
    EXPECT_TRUE(Calls().empty());
    PlatformClock::Advance(1000);
    // Motion is now 6 s old and is reported, while disk full is at exactly 5 s and stays.
    dispatcher->ExpireAlarms();  // motion 6 s old
    PlatformClock::Advance(1000);
    dispatcher->ExpireAlarms();  // disk full 6 s old
    // A second pass at the same time finds nothing left to report.
    dispatcher->ExpireAlarms();
    auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].words, (std::vector<std::int64_t>{SDK_ALARM_MOTION, 4, 64, 0, 1}));
    // The expiry report carries the cleared state: all 64 channels are zero, including channel 3
    // that had been set.
    EXPECT_EQ(calls[0].bytes, std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(calls[1].words, (std::vector<std::int64_t>{SDK_ALARM_DISK_FULL, 4, 1, 0, 1}));
    EXPECT_EQ(calls[1].bytes, std::vector<std::uint8_t>{0});
}

// The host callbacks are plain function pointers and cannot capture the fixture, so the dispatcher
// is reached through this global.
std::shared_ptr<PlusCallBack> g_reentrant;
std::atomic<bool> g_reentryDone{false};

void OnMessageFromOtherThread(std::int32_t, std::int32_t, char*, DWORD, std::int32_t, DWORD)
{
    // A host that hands the alarm to its own worker, which asks the plug-in about the login.
    auto answer = std::async(std::launch::async, [] { return g_reentrant->GetHostId(100); });
    // If the dispatcher still held its login lock during the callback, the lookup on the other
    // thread could not finish, and after ten seconds the flag would be false.
    g_reentryDone = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST_F(PlusCallBackTest, ExpiryReportsAfterLeavingTheLoginLock)
{
    g_reentrant = dispatcher;
    g_reentryDone = false;
    dispatcher->SetMessageCallBack(&OnMessageFromOtherThread, 0);
    Login(100, 4);
    char input = 1;
    dispatcher->UpdateAlarmState(100, SDK_ALARM_INPUT, &input, 1);
    PlatformClock::Advance(6000);
    dispatcher->ExpireAlarms();
    EXPECT_TRUE(g_reentryDone.load());
    // Drops the extra reference, so the dispatcher can go away in TearDown.
    g_reentrant.reset();
}

TEST_F(PlusCallBackTest, TalkContextOutlivesRemovalWhileASenderHoldsIt)
{
    auto context = std::make_shared<TalkContext>();
    context->talkHandle = 70;
    context->frameBuffer.resize(2048);
    dispatcher->AddTalkContext(context);
    // Leaves the dispatcher as the sole owner, so that the lookup below proves it keeps the
    // context alive.
    context.reset();
    auto held = dispatcher->GetTalkContext(70);
    ASSERT_TRUE(held);
    dispatcher->RemoveTalkContext(70);
    EXPECT_FALSE(dispatcher->GetTalkContext(70));
    // Removal takes the context out of the lookup only; the buffer stays valid for whoever still
    // holds the pointer.
    EXPECT_EQ(held->frameBuffer.size(), 2048u);
}

TEST_F(PlusCallBackTest, TimePlayBackIsKeptPerHostIdAndMadeEmptyWhenMissing)
{
    TimePlayBackRequest request;
    request.hostId = 3;
    request.login = 12;
    request.start.year = 2024;
    dispatcher->SaveTimePlayBack(request);
    EXPECT_EQ(dispatcher->GetTimePlayBack(3).login, 12);
    // Host id 4 was never saved, so the answer is a blank request that carries just the id asked
    // for.
    TimePlayBackRequest empty = dispatcher->GetTimePlayBack(4);
    EXPECT_EQ(empty.hostId, 4);
    EXPECT_EQ(empty.login, 0);
    EXPECT_EQ(empty.data, nullptr);
}

TEST_F(PlusCallBackTest, ReleaseGivesANewEmptyDispatcher)
{
    Login(100, 4);
    EXPECT_EQ(dispatcher->GetHostId(100), 4);
    PlusCallBack::Release();
    // -1 is the answer for an unknown login, which shows that the new instance did not take over
    // the old records.
    EXPECT_EQ(PlusCallBack::GetInstance()->GetHostId(100), -1);
    EXPECT_EQ(dispatcher->GetHostId(100), 4);  // the old one lives while referenced
}

}  // namespace

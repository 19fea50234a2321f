/*
 * Sets up an engine whose surroundings a test controls completely: the host answers from plain
 * fields, time moves only when told, and files go to a temporary folder. SetUp configures the
 * engine without starting its thread, so a test either runs cycles itself or calls Start and moves
 * the clock around the worker. What the engine does comes back through the recorder, the arming
 * list and the saved tree. The recorder, the clock, the sound output and the id tables are shared
 * by the whole process, so setup and teardown must reset them.
 */
#pragma once
// The alarm engine on a recording device-logic interface, a fake host and the virtual clock, with
// every report it sends kept in order (and turned into the event record the GUI would get).

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AlarmTestSupport.h"
#include "platform/corvex/tests/FakeCorvex.h"
#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmIdTable.h"
#include "alarm/engine/AlarmXmlFile.h"
#include "corvex/EventRecords.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Handles.h"
#include "win/Mmsystem.h"
#include "win/Time.h"
#include "win/Utf.h"

// Answers come from public fields that a test fills in beforehand, and calls are noted in the
// lists beside them. Only the two atomic fields may be touched while the worker runs; the others
// have no lock.
class FakeAlarmHost : public IAlarmEngineHost {
public:
    ICorvex* Corvex() override { return corvexPresent ? &corvex : nullptr; }
    // Asked once a cycle: the count tells how often the worker woke.
    bool IsDeviceListReady() override
    {
        ++readyAsked;
        return deviceListReady.load();
    }
    int IsAlarmRecordTime(const char*, int recordType, int) override
    {
        recordTypesAsked.push_back(recordType);
        return alarmRecordTime;
    }
    bool IsRecordPlanEditing() override { return recordPlanEditing; }
    void SetRecordPlanEditing(bool raised) override
    {
        recordPlanEditing = raised;
        editingChanges.push_back(raised);
    }
    int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) override
    {
        // A channel without an entry gives -1 and leaves the caller's status untouched.
        auto found = statuses.find({deviceId, channel});
        if (found == statuses.end())
            return -1;
        *status = found->second;
        return 0;
    }
    int SetChannelMarkTime(const char* deviceId, int channel, std::int64_t time) override
    {
        marks.push_back({std::string(deviceId) + ":" + std::to_string(channel), time});
        return 0;
    }
    // The wrapping makes a translated text recognisable: the key Start config comes back as
    // T(Start config).
    std::wstring TranslateText(const wchar_t* key) override { return std::wstring(L"T(") + key + L")"; }

    FakeCorvex corvex;
    bool corvexPresent = true;
    std::atomic<bool> deviceListReady{true};
    std::atomic<int> readyAsked{0};
    int alarmRecordTime = 0;
    std::vector<int> recordTypesAsked;
    bool recordPlanEditing = false;
    std::vector<bool> editingChanges;
    std::map<std::pair<std::string, int>, LogicChannelStatus> statuses;
    std::vector<std::pair<std::string, std::int64_t>> marks;
};

struct SentReport {
    int code;
    int value;
    LogicCommand record;                    // as the event queue would get it
    std::vector<tagRelateChannel> cameras;  // the block of 1545 and 1552, when one came
};

// The notify callback is a plain function; the one recorder of the running test takes the reports.
class ReportRecorder {
public:
    // Runs on whichever thread runs the cycle. The record is built before returning to the engine,
    // so the item pointer is not kept.
    static int Notify(int code, const void* item, int value)
    {
        SentReport sent{code, value, BuildAlarmEngineRecord(code, item, value), {}};
        if (sent.record.part1 != 0 &&
            (code == LOGIC_CMD_ALARM_LINKAGE_REPORT || code == LOGIC_CMD_ALARM_LINKAGE_LAST)) {
            // For these two codes part1 refers to a heap block of wide40 cameras. As the receiver,
            // the recorder copies them out and frees the block, so tests must read cameras and not
            // part1.
            void* block = TakeHeapPart(sent.record.part1);
            const auto* cameras = static_cast<const tagRelateChannel*>(block);
            sent.cameras.assign(cameras, cameras + sent.record.wide40);
            DeleteMemory(block);
        }
        // The worker can report while the test thread takes the list, so both sides hold the lock.
        std::lock_guard guard(lock);
        sent_.push_back(sent);
        return 0;
    }
    static std::vector<SentReport> Take()
    {
        std::lock_guard guard(lock);
        std::vector<SentReport> out;
        // The swap leaves the recorder empty, so each call returns only the reports since the one
        // before.
        out.swap(sent_);
        return out;
    }
    static std::vector<int> Codes(const std::vector<SentReport>& reports)
    {
        std::vector<int> codes;
        for (const SentReport& report : reports)
            codes.push_back(report.code);
        return codes;
    }

private:
    static inline std::mutex lock;
    static inline std::vector<SentReport> sent_;
};

class AlarmEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The zone comes before the clock, so that 07:59 means the same in local time and in UTC.
        // It is one minute before the 08:00 at which many test windows open.
        PlatformClock::SetTimeZone("UTC");
        SYSTEMTIME start{};
        start.wYear = 2024;
        start.wMonth = 3;
        start.wDay = 5;
        start.wHour = 7;
        start.wMinute = 59;
        start.wSecond = 0;
        PlatformClock::SetVirtual(start, 1'000'000);
        PlatformSound::SetSink(PlatformSoundSink::Silent);
        PlaySoundW(nullptr, nullptr, 0);
        PlatformSound::ClearHistory();
        // The list is static and may still hold reports of the previous test.
        ReportRecorder::Take();
        engine.Configure(folder.Wide("Alarm/").c_str(), &ReportRecorder::Notify);
        engine.SetConfigName(L"10.0.0.1-admin");
    }

    void TearDown() override
    {
        // The engine must stop while the clock is still virtual, because StopEngine moves that
        // clock to let the worker finish.
        StopEngine();
        PlaySoundW(nullptr, nullptr, 0);
        PlatformClock::SetReal();
        PlatformClock::SetTimeZone(nullptr);
        ClearAlarmIdTables();
    }

    // Stop sleeps on the platform clock, so the clock must run while it waits for the thread.
    void StopEngine()
    {
        // A test may already have stopped the engine itself; the call from TearDown then does
        // nothing.
        if (!engine.IsStarted())
            return;
        // Stop blocks its caller, so it runs on a helper thread while this one moves the clock in
        // 5 ms steps, for at most ten virtual minutes.
        std::atomic<bool> stopped{false};
        std::thread stopper([&] {
            engine.Stop();
            stopped = true;
        });
        EXPECT_TRUE(PlatformClock::AdvanceUntil([&] { return stopped.load(); }, 5, 600000));
        stopper.join();
    }

    // The clock stands still here, so queued commands run but nothing that waits for a later time
    // comes due.
    void Cycles(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            engine.RunCycle();
    }

    // Runs the worker's cycles as the thread would, 5 ms of clock per idle cycle.
    void RunFor(DWORD milliseconds)
    {
        // Each cycle runs before its step of the clock. RunFor(10) has cycles at 0 and 5 ms and
        // leaves the clock at 10, so work due at 10 waits for the next call. Lengths that are no
        // multiple of 5 are rounded up.
        for (DWORD passed = 0; passed < milliseconds; passed += 5) {
            engine.RunCycle();
            PlatformClock::Advance(5);
        }
    }

    static tagAlarmParam Source(int id, const char* devid, int chlindex, int devtype, int mask)
    {
        tagAlarmParam source;
        source.id = id;
        CopyFixedText(source.devid, devid);
        source.chlindex = chlindex;
        source.devtype = devtype;
        // The mask goes into both fields, so every kind chosen for the source also counts as
        // valid.
        source.alarmtype = mask;
        source.valid = mask;
        return source;
    }

    static tagAlarmTask Task(int id, const wchar_t* name, std::vector<tagAlarmParam> sources, int used = 0)
    {
        tagAlarmTask task;
        task.id = id;
        CopyFixedText(task.name, name);
        task.channels = std::move(sources);
        task.used = used;
        return task;
    }

    static tagRelateChannel Camera(int id, const char* devid, int channel, const char* point, int switches)
    {
        // Starts from the defaults of MakeRelateChannel, so fields not set here keep those values.
        tagRelateChannel camera = MakeRelateChannel();
        camera.id = id;
        CopyFixedText(camera.devid, devid);
        camera.chlindex = channel;
        CopyFixedText(camera.point, point);
        camera.devtype = 3;
        camera.nparam2 = switches;
        return camera;
    }

    static tagAlarmRelate Relate(const char* devid, int chlindex, int devtype, int alarmtype, int switches,
                                 std::vector<tagRelateChannel> cameras = {})
    {
        tagAlarmRelate relate;
        // Each record gets id 1, so a test with several must tell them apart by source or kind.
        relate.id = 1;
        CopyFixedText(relate.devid, devid);
        relate.chlindex = chlindex;
        relate.devtype = devtype;
        relate.alarmtype = alarmtype;
        relate.nparam2 = switches;
        relate.channels = std::move(cameras);
        return relate;
    }

    static tagAlarmGlobal Global(int alarmtype, int switches)
    {
        tagAlarmGlobal global;
        global.alarmtype = alarmtype;
        global.switchBits = switches;
        return global;
    }

    void SetRelates(const AlarmRelateList& relates)
    {
        // The engine's list is replaced under its lock, as the worker may be reading it.
        engine.LockConfig();
        CopyAlarmRelates(relates, engine.RelatesLocked());
        engine.UnlockConfig();
    }

    static tagAlarmCmd Alarm(int code, int state, const char* devid, int channel, const char* name,
                             int mode = ALARM_MODE_DEVICE, int sourceKind = ALARM_SOURCE_DEVICE)
    {
        tagAlarmCmd item;
        item.type = ALARM_ITEM_ALARM;
        // In an alarm item, a holds the alarm code and b its state.
        item.a = code;
        item.b = state;
        CopyFixedText(item.firstText, devid);
        CopyFixedText(item.secondText, name);
        item.channel = channel;
        item.mode = mode;
        item.sourceKind = sourceKind;
        return item;
    }

    // Arming requests as "code:enable" texts, in order.
    std::vector<std::string> Arming()
    {
        // Each text reads source/channel/code/target/enable, so cam/2/3/1/1 arms code 3 on channel
        // 2 of cam. The list is emptied under the same lock, so the next call returns only newer
        // requests.
        std::lock_guard guard(host.corvex.lock);
        std::vector<std::string> out;
        for (const AlarmArmRequest& request : host.corvex.arming)
            out.push_back(std::string(request.sourceId) + "/" + std::to_string(request.channel) + "/" +
                          std::to_string(request.alarmCode) + "/" + std::to_string(request.target) + "/" +
                          std::to_string(request.enable));
        host.corvex.arming.clear();
        return out;
    }

    // The alarm tree that the engine keeps for the fixture's login.
    void LoadSavedTree(AlarmLists& lists)
    {
        CAlarmXmlFile saved;
        // A failed ASSERT leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        ASSERT_EQ(saved.Load(folder.Native(kTreeFile).c_str()), 0);
        saved.GetLists(lists.tasks, lists.plans, lists.globals, lists.relates);
    }
    void SaveTree(const AlarmLists& lists)
    {
        CAlarmXmlFile tree;
        tree.SetLists(lists.tasks, lists.plans, lists.globals, lists.relates);
        ASSERT_EQ(tree.Save(folder.Native(kTreeFile).c_str()), 0);
    }

    // Must match the folder and the configuration name that SetUp gives the engine.
    static constexpr const char* kTreeFile = "Alarm/10.0.0.1-admin.valarm";

    // The order matters: the engine keeps a pointer to the host, and being declared last it is
    // destroyed first.
    AlarmTempFolder folder;
    FakeAlarmHost host;
    CAlarmEngine engine{&host};
};

#pragma once
// What the engine tests on the simulated site share: the engine's host answered by the site, the
// engine's reports as they arrive, and the event dispatcher's part: alarm events made alarm items.

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/corvex/tests/site/SiteFixture.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCodes.h"
#include "win/Utf.h"

class SiteAlarmHost : public IAlarmEngineHost {
public:
    explicit SiteAlarmHost(ICorvex* corvex) : corvex(corvex) {}
    ICorvex* Corvex() override { return corvex; }
    bool IsDeviceListReady() override { return true; }
    int IsAlarmRecordTime(const char*, int, int) override { return 1; }
    bool IsRecordPlanEditing() override { return editing; }
    void SetRecordPlanEditing(bool raised) override { editing = raised; }
    int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) override
    {
        return corvex->GetChannelStreamStatus(deviceId, channel, 1, status);
    }
    int SetChannelMarkTime(const char* deviceId, int channel, std::int64_t time) override
    {
        return channel < 0 ? -1 : corvex->SetChannelMarkTime(deviceId, channel, 1, time);
    }
    std::wstring TranslateText(const wchar_t* key) override { return key; }

private:
    ICorvex* corvex;
    bool editing = false;
};

struct Report {
    int code;
    int value;
    std::string source;
    // A camera report (1536 with target 2) names the camera in the second text and its channel
    // in the mode field.
    std::string camera;
    int cameraChannel;
};

inline std::mutex reportLock;
inline std::vector<Report> reports;  // guarded by reportLock

inline int RecordReport(int code, const void* item, int value)
{
    // Only the linkage reports carry an alarm item; the others carry numbers.
    Report report{code, value, {}, {}, 0};
    if (code == LOGIC_CMD_ALARM_EVENT || code == LOGIC_CMD_ALARM_LINKAGE_REPORT ||
        code == LOGIC_CMD_ALARM_LINKAGE_DONE || code == LOGIC_CMD_ALARM_LINKAGE_LAST) {
        const auto* alarm = static_cast<const tagAlarmCmd*>(item);
        report.source = FieldText(alarm->firstText);
        if (code == LOGIC_CMD_ALARM_EVENT && value == 2) {
            report.camera = FieldText(alarm->secondText);
            report.cameraChannel = alarm->mode;
        }
    }
    std::lock_guard<std::mutex> guard(reportLock);
    reports.push_back(report);
    return 0;
}

inline std::vector<Report> TakeReports()
{
    std::lock_guard<std::mutex> guard(reportLock);
    std::vector<Report> out;
    out.swap(reports);
    return out;
}

// The current local time as the dispatcher names an alarm occurrence.
inline std::string OccurrenceNow()
{
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(PlatformClock::NowUnixMs() / 1000), &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// What the program's event dispatcher does with alarm events: one alarm item each, run at once.
inline void DispatchAlarmEvents(SiteFixture& site, CAlarmEngine& engine, const std::string& occurrence)
{
    for (LogicCommand& event : site.TakeEvents()) {
        if (event.code != 801 && event.code != 807) {
            FreeLibraryBlock(event);
            continue;
        }
        tagAlarmCmd item;
        item.type = ALARM_ITEM_ALARM;
        item.a = event.value;
        item.b = event.code == 807 ? ALARM_STATE_STARTED : event.channel;
        CopyFixedText(item.firstText, event.deviceId);
        CopyFixedText(item.secondText, occurrence);
        item.channel = static_cast<std::int32_t>(event.wide32);
        item.mode = ALARM_MODE_DEVICE;
        item.sourceKind = event.code == 807 ? ALARM_SOURCE_IDMS : static_cast<std::int32_t>(event.wide40);
        engine.PostAlarmItem(item);
        FreeLibraryBlock(event);  // the iDms alarm's block, as the dispatcher frees it
        engine.RunCycle();
    }
}

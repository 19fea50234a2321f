#pragma once
// What the alarm engine needs of the program around it. The application context implements it
// over its device-logic interface, organisation cache, record-plan service and translator;
// tests give a recording fake.

#include <cstdint>
#include <string>

#include "corvex/Corvex.h"

class IAlarmEngineHost {
public:
    virtual ~IAlarmEngineHost() = default;

    // Null when the device-logic library is missing; every request is then skipped.
    virtual ICorvex* Corvex() = 0;
    // True from the first device-list event on; the engine executes nothing before.
    virtual bool IsDeviceListReady() = 0;
    // 1 when now lies in one of today's alarm-record periods of the device channel, else 0.
    virtual int IsAlarmRecordTime(const char* deviceId, int recordType, int channel) = 0;
    // The record-plan editing flag of the context.
    virtual bool IsRecordPlanEditing() = 0;
    virtual void SetRecordPlanEditing(bool raised) = 0;
    // ICorvex::GetChannelStreamStatus (stream flag 1) under the organisation cache's lock.
    virtual int QueryChannelStatus(const char* deviceId, int channel, LogicChannelStatus* status) = 0;
    // ICorvex::SetChannelMarkTime (flag 1) under the organisation cache's lock; -1 for a negative channel.
    virtual int SetChannelMarkTime(const char* deviceId, int channel, std::int64_t time) = 0;
    // The translated text of an English key.
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
};

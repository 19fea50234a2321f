#pragma once
// An engine host for benchmarks that drive the engine's queue and configuration look-ups only: no
// library, no record plans, every device list ready, texts untranslated.

#include "alarm/engine/AlarmEngine.h"

#include <cstdint>
#include <string>

class QuietEngineHost final : public IAlarmEngineHost {
public:
    ICorvex* Corvex() override { return nullptr; }
    bool IsDeviceListReady() override { return true; }
    int IsAlarmRecordTime(const char*, int, int) override { return 0; }
    bool IsRecordPlanEditing() override { return false; }
    void SetRecordPlanEditing(bool) override {}
    int QueryChannelStatus(const char*, int, LogicChannelStatus*) override { return -1; }
    int SetChannelMarkTime(const char*, int, std::int64_t) override { return -1; }
    std::wstring TranslateText(const wchar_t* key) override { return key; }
};

#pragma once
// The four binary alarm files (".velaa"): tasks, plans, global settings and relations. Each is an
// index header (magic text, slot ids, slot offsets) followed by fixed-size little-endian records;
// the header is written last. The engine sets the mode, opens the file, hands over or takes back
// its list and closes the file, all on its worker thread.

#include <cstdint>

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/FileInOut.h"

constexpr int ALARM_FILE_MODE_IDLE = -1;
constexpr int ALARM_FILE_MODE_READ = 1;
constexpr int ALARM_FILE_MODE_WRITE = 2;

// Sizes of the stored headers and records.
constexpr int ALARM_INDEX_SLOTS = 256;
constexpr int ALARM_INDEX_HEADER_SIZE = 2084;
constexpr int ALARM_GLOBAL_SLOTS = 32;
constexpr int ALARM_GLOBAL_HEADER_SIZE = 288;
constexpr int ALARM_TASK_RECORD_SIZE = 64;
constexpr int ALARM_SOURCE_RECORD_SIZE = 116;
constexpr int ALARM_PLAN_RECORD_SIZE = 44;
constexpr int ALARM_GLOBAL_RECORD_SIZE = 364;
constexpr int ALARM_RELATE_RECORD_SIZE = 124;
constexpr int ALARM_CAMERA_RECORD_SIZE = 148;

// What the task, plan, global and relation file classes share: the mode and the count of records
// the last write could not store.
class CAlarmFileBase : public CFileInOut {
public:
    void Close() override;
    void SetMode(int value) { mode = value; }
    int GetMode() const { return mode; }
    // Records of the list that the last WriteFile left out because every slot was taken.
    int DroppedCount() const { return dropped; }

protected:
    int mode = ALARM_FILE_MODE_IDLE;
    int dropped = 0;
};

class CAlarmFileInOut : public CAlarmFileBase {
public:
    void SetTasks(const AlarmTaskMap& value);
    void GetTasks(AlarmTaskMap& out) const;
    bool WriteFile();
    bool ReadFile();

private:
    AlarmTaskMap tasks;
};

class CAlarmPlanFileInOut : public CAlarmFileBase {
public:
    void SetPlans(const AlarmPlanMap& value);
    void GetPlans(AlarmPlanMap& out) const;
    bool WriteFile();
    bool ReadFile();

private:
    AlarmPlanMap plans;
};

class CAlarmGlobalFileInOut : public CAlarmFileBase {
public:
    void SetGlobals(const AlarmGlobalList& value);
    void GetGlobals(AlarmGlobalList& out) const;
    bool WriteFile();
    bool ReadFile();

private:
    AlarmGlobalList globals;
};

class CAlarmRelateFileInOut : public CAlarmFileBase {
public:
    void SetRelates(const AlarmRelateList& value);
    void GetRelates(AlarmRelateList& out) const;
    bool WriteFile();
    bool ReadFile();

private:
    AlarmRelateList relates;
};

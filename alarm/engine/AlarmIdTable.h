#pragma once
// The three process-wide id tables of alarm sources, relations and linked cameras. The editors
// allocate on the GUI thread while the engine rebuilds on its worker thread, so one lock guards
// every allocation and every rebuild; a rebuild replaces a whole table at once, so an allocation
// never sees a half-built table.

#include <cstdint>
#include <vector>

#include "alarm/engine/AlarmRecords.h"

enum class AlarmIdTable { Param, Relate, RelateChannel };

constexpr int ALARM_PARAM_ID_LAST = 9999;
constexpr int RELATE_ALARM_ID_LAST = 1999;
constexpr int RELATE_CHANNEL_ID_LAST = 9999;

// The lowest free id of the table, marked used; -1 when every id is used.
int AllocAlarmParamId();
int AllocRelateAlarmId();
int AllocRelateChannelId();

int AlarmIdTableLast(AlarmIdTable table);
bool IsAlarmIdInRange(AlarmIdTable table, int id);

// Every flag of the three tables cleared.
void ClearAlarmIdTables();
// The table's flags become exactly the given ids; ids outside the table's range are ignored.
void ReplaceAlarmIds(AlarmIdTable table, const std::vector<int>& ids);
bool IsAlarmIdUsed(AlarmIdTable table, int id);

// Rebuilds from the records that exist: the source table from every task's sources; the relation
// and linked-camera tables from the relations.
void RebuildAlarmParamIds(const AlarmTaskMap& tasks);
void RebuildRelateIds(const AlarmRelateList& relates);

#pragma once
// The alarm type indexes of the alarm centre's linkage and the relation that serves an alarm.
// The engine numbers alarm kinds one way (1 loss, 2 external, 3 motion, 4 cover, 7 disconnection,
// iDms codes from 100), its configuration another (the type index); the alarm centre's linkage
// maps one onto the other here.

#include "alarm/engine/AlarmRecords.h"

class CAlarmEngine;

// The type index i of an alarm kind: 1 loss, 2 cover, 3 motion, 4 external, 5 disconnection, the
// iDms type index for codes from 100; -1 for any other kind.
int LinkageTypeIndex(int alarmKind);
// The index of the global setting and of the wording: external alarms of alarm hosts are 6, every
// alarm of an iDms source (but its disconnection) 7.
int LinkageGlobalIndex(int alarmKind, int sourceKind);
// The type index with the alarm-host adjustment only (6 for host zones).
int LinkageHostIndex(int alarmKind, int sourceKind);
// True when the relation serves the alarm.
bool LinkageRelateServes(const tagAlarmRelate& relate, const char* sourceId, int channel, int sourceKind,
                         int typeIndex);
// A copy of the engine's first relation that serves the alarm; false when none does.
bool FindLinkageRelate(CAlarmEngine& engine, const char* sourceId, int channel, int sourceKind, int typeIndex,
                       tagAlarmRelate& relate);

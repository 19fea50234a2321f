#pragma once
// The iDms alarm kinds the device-logic library reports in its iDms alarm events: each code, its
// position in the program's alarm-type list and the language key of its name.

struct iDmsAlarmKind {
    int code;
    int listPosition;
    const wchar_t* key;
};
// Rows by name index 0..24.
extern const iDmsAlarmKind kiDmsAlarmKinds[25];

// The untranslated name key of a code or of a name index; "iDmsAlarm" outside the table.
const wchar_t* iDmsAlarmKeyByCode(int code);
const wchar_t* iDmsAlarmKeyByIndex(int index);

int iDmsCodeToAlarmTypeIndex(int code);
// -1 above position 31.
int AlarmTypeIndexToiDmsCode(int position);

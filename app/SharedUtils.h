#pragma once
// Small helpers many windows share: iDms alarm kinds, exchange sorts of small arrays, name
// comparison, audio file names and a restartable tokenizer.

#include <cstddef>
#include <cstdint>

// Whole days from 2000-01-01 00:00:00 local time to a time (seconds since 1970); -1 for times up
// to and including that instant, and when the local reference cannot be computed.
std::int64_t DaysSince2000(std::int64_t time);

// The iDms alarm kind table: code, position in the alarm-type list, name key.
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

// Ascending exchange sorts of the elements first..last (both included). Equal elements are never
// exchanged; the partner array, when given, is exchanged alike. Nothing when the sorted array is
// missing or the range is empty or reversed.
void SortInts(int* values, int first, int last);
void SortIntsWithPartner(int* keys, int* partner, int first, int last);
// Arrays of 256-byte text slots.
constexpr std::size_t kNameSlotSize = 256;
void SortNameRecords(int* partner, char (*texts)[kNameSlotSize], int first, int last);
void SortNamesByIntKey(char (*texts)[kNameSlotSize], int* keys, int first, int last);

// Unsigned byte comparison: 0 equal, 1 a sorts first, 2 a sorts after, -1 a text is missing.
int CompareNameText(const char* a, const char* b);

// True when the part after the last "." is exactly "WAV" or "MP3" in any letter case.
bool IsAudioFileName(const wchar_t* name);

// The re-entrant tokenizer over an 8-bit text, split in place.
char* NextToken(char* text, const char* delimiters, char** context);

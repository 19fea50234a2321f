/*
 * Maps alarm codes to text keys and to positions in the alarm type list, and back. Key lookups
 * search or index the table, while the position conversions use fixed offsets that must agree with
 * its second column.
 */
#include "corvex/iDmsAlarmKinds.h"

#include <iterator>

const iDmsAlarmKind kiDmsAlarmKinds[25] = {
    {100, 7, L"PasteAlarm"},
    {101, 8, L"InvalidCardAlarm"},
    {102, 9, L"CdpBlockedAlarm"},
    {103, 10, L"MnpBlockAlarm"},
    {104, 11, L"MnpInsertAlarm"},
    {105, 12, L"MoneyLeftAlarm"},
    {106, 13, L"PanelBlockedAlarm"},
    {107, 14, L"FaceBlockedAlarm"},
    {108, 15, L"GpioAlarm"},
    {200, 16, L"BaggageAlarm"},
    {201, 17, L"LieAlarm"},
    {202, 18, L"ManyPeopleAlarm"},
    {203, 19, L"LingeringAlarm"},
    {204, 20, L"GatheringAlarm"},
    {205, 21, L"ForbidAccessAlarm"},
    {206, 22, L"CameraBlockedAlarm"},
    {207, 23, L"CameraBrightAlarm"},
    {208, 24, L"CameraColorAlarm"},
    {209, 25, L"CameraNoSignalAlarm"},
    {210, 26, L"CameraBlurAlarm"},
    {211, 27, L"CameraNoiseAlarm"},
    {300, 28, L"FaceUnknownAlarm"},
    {301, 29, L"FaceKnownAlarm"},
    {400, 30, L"PlateUnknownAlarm"},
    {401, 31, L"PlateKnownAlarm"},
};

namespace {
constexpr const wchar_t* kOtheriDmsAlarm = L"iDmsAlarm";
}

const wchar_t* iDmsAlarmKeyByCode(int code)
{
    for (const iDmsAlarmKind& kind : kiDmsAlarmKinds)
        if (kind.code == code)
            return kind.key;
    return kOtheriDmsAlarm;
}

// This index counts table rows from 0 to 24; it is not the alarm type position, which starts at 7.
const wchar_t* iDmsAlarmKeyByIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kiDmsAlarmKinds)))
        return kOtheriDmsAlarm;
    return kiDmsAlarmKinds[index].key;
}

// Each hundred has its own offset, so the groups follow without gaps: 108 gives 15, 200 gives 16,
// 300 gives 28 and 400 gives 30. Codes below 100 share position 7 with code 100.
int iDmsCodeToAlarmTypeIndex(int code)
{
    if (code < 100)
        return 7;
    if (code < 200)
        return code - 93;
    if (code < 300)
        return code - 184;
    if (code < 400)
        return code - 272;
    return code - 370;
}

// Undoes the offsets for positions 7 to 31, so 27 gives 211; above 31 the answer is -1.
int AlarmTypeIndexToiDmsCode(int position)
{
    if (position < 16)
        return position + 93;
    if (position <= 27)
        return position + 184;
    if (position <= 29)
        return position + 272;
    if (position <= 31)
        return position + 370;
    return -1;
}

#include "SharedUtils.h"

#include "win/Time.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <utility>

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

std::int64_t DaysSince2000(std::int64_t time)
{
    std::tm fields{};
    fields.tm_year = 100;
    fields.tm_mon = 0;
    fields.tm_mday = 1;
    fields.tm_isdst = -1;  // the system decides daylight saving
    const std::time_t reference = PlatformMkTime(&fields);
    if (reference == static_cast<std::time_t>(-1)) {
        errno = EINVAL;
        return -1;
    }
    if (time <= reference)
        return -1;
    return (time - reference) / 86400;
}

const wchar_t* iDmsAlarmKeyByCode(int code)
{
    for (const iDmsAlarmKind& kind : kiDmsAlarmKinds)
        if (kind.code == code)
            return kind.key;
    return kOtheriDmsAlarm;
}

const wchar_t* iDmsAlarmKeyByIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kiDmsAlarmKinds)))
        return kOtheriDmsAlarm;
    return kiDmsAlarmKinds[index].key;
}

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

namespace {

// The one exchange sort behind all four: compare the element at p with every later one and
// exchange when the later one sorts first.
template <class Less, class Swap>
void ExchangeSort(int first, int last, Less less, Swap swap)
{
    for (int p = first; p < last; ++p)
        for (int q = p + 1; q <= last; ++q)
            if (less(q, p))
                swap(p, q);
}

void SwapSlots(char (*texts)[kNameSlotSize], int p, int q)
{
    char held[kNameSlotSize];
    std::memcpy(held, texts[p], kNameSlotSize);
    std::memcpy(texts[p], texts[q], kNameSlotSize);
    std::memcpy(texts[q], held, kNameSlotSize);
}

} // namespace

void SortInts(int* values, int first, int last)
{
    if (values == nullptr)
        return;
    ExchangeSort(first, last, [&](int q, int p) { return values[q] < values[p]; },
                 [&](int p, int q) { std::swap(values[p], values[q]); });
}

void SortIntsWithPartner(int* keys, int* partner, int first, int last)
{
    if (keys == nullptr)
        return;
    ExchangeSort(first, last, [&](int q, int p) { return keys[q] < keys[p]; },
                 [&](int p, int q) {
                     std::swap(keys[p], keys[q]);
                     if (partner != nullptr)
                         std::swap(partner[p], partner[q]);
                 });
}

void SortNameRecords(int* partner, char (*texts)[kNameSlotSize], int first, int last)
{
    if (texts == nullptr)
        return;
    ExchangeSort(first, last, [&](int q, int p) { return CompareNameText(texts[p], texts[q]) == 2; },
                 [&](int p, int q) {
                     SwapSlots(texts, p, q);
                     if (partner != nullptr)
                         std::swap(partner[p], partner[q]);
                 });
}

void SortNamesByIntKey(char (*texts)[kNameSlotSize], int* keys, int first, int last)
{
    if (keys == nullptr)
        return;
    ExchangeSort(first, last, [&](int q, int p) { return keys[q] < keys[p]; },
                 [&](int p, int q) {
                     std::swap(keys[p], keys[q]);
                     if (texts != nullptr)
                         SwapSlots(texts, p, q);
                 });
}

int CompareNameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return -1;
    const int order = std::strcmp(a, b);  // compares as unsigned char
    if (order == 0)
        return 0;
    return order < 0 ? 1 : 2;
}

bool IsAudioFileName(const wchar_t* name)
{
    if (name == nullptr)
        return false;
    const wchar_t* dot = std::wcsrchr(name, L'.');
    if (dot == nullptr || std::wcslen(dot + 1) != 3)
        return false;
    wchar_t extension[4] = {};
    for (int i = 0; i < 3; ++i)
        extension[i] = static_cast<wchar_t>(std::towupper(dot[1 + i]));
    return std::wcscmp(extension, L"WAV") == 0 || std::wcscmp(extension, L"MP3") == 0;
}

char* NextToken(char* text, const char* delimiters, char** context)
{
    if (context == nullptr || delimiters == nullptr)
        return nullptr;
    char* position = text != nullptr ? text : *context;
    if (position == nullptr)
        return nullptr;
    position += std::strspn(position, delimiters);
    if (*position == '\0') {
        *context = nullptr;
        return nullptr;
    }
    char* token = position;
    position += std::strcspn(position, delimiters);
    if (*position == '\0') {
        *context = nullptr;
    } else {
        *position = '\0';
        *context = position + 1;
    }
    return token;
}

/*
 * Builds the command records for PTZ control, turns preset lists into raw bytes and back, numbers
 * device channels and composes the texts and paths that go with them. The record builders start
 * from Addressed, directly or through MakePresetRecord, then fill the numeric fields, whose
 * meaning changes with the command. Preset reading and writing both rebuild entries through
 * MakePresetEntry, so both sides agree on the layout. The channel keys are the one piece of shared
 * state, a pair of containers that change together under one lock.
 */
#include "devices/PtzRecords.h"

#include <cstring>
#include <mutex>

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/SafeFileName.h"
#include "win/Utf.h"

namespace {

// Fills what the records here have in common; the builders add their own fields afterwards. The id
// is cut by bytes, so a 40-byte id loses its last 9.
LogicCommand Addressed(int code, std::string_view deviceId, int channel)
{
    LogicCommand record = MakeLogicCommand(code);
    record.channel = channel;
    CopyFixedText(record.deviceId, deviceId.substr(0, 31));
    return record;
}

// Adding and reducing share one part number because the direction travels in another field:
// PTZ_FOCUS_ADD (16) and PTZ_FOCUS_REDUCE (19) both give 2. A code outside the six gives 0.
int LensPart(int code)
{
    switch (code) {
    case PTZ_ZOOM_ADD:
    case PTZ_ZOOM_REDUCE: return 1;
    case PTZ_FOCUS_ADD:
    case PTZ_FOCUS_REDUCE: return 2;
    case PTZ_IRIS_ADD:
    case PTZ_IRIS_REDUCE: return 3;
    default: return 0;
    }
}

}  // namespace

// The row order is part of the contract: button i of the keypad is built from row i, and row 0
// must stay "Exit" because the enabling loops skip it. Key codes repeat (14 for "Esc", "Stop" and
// "Out", 15 for "EnterNumber", "Enter" and "Menu"), so a row can be identified by its id but not
// by its code.
const RemoteKey kRemoteKeys[30] = {
    {1065, "Exit", L"", false, 0},           {1066, "One", L"1", true, 1},
    {1067, "Two", L"2", true, 2},            {1068, "Three", L"3", true, 3},
    {1069, "Four", L"4", true, 4},           {1070, "Five", L"5", true, 5},
    {1071, "Six", L"6", true, 6},            {1072, "Seven", L"7", true, 7},
    {1073, "Eight", L"8", true, 8},          {1074, "Nine", L"9", true, 9},
    {1075, "Zero", L"0", true, 32},          {1076, "EnterNumber", L"Enter", false, 15},
    {1077, "Up", L"", false, 10},            {1078, "Down", L"", false, 11},
    {1079, "Left", L"", false, 12},          {1080, "Right", L"", false, 13},
    {1081, "Esc", L"Esc", false, 14},        {1082, "Enter", L"Enter", false, 15},
    {1083, "JumpIn", L"JumpIn", true, 20},   {1084, "Slow", L"Slow", true, 22},
    {1085, "Play", L"Play", true, 18},       {1086, "Stop", L"Stop", true, 14},
    {1087, "Quick", L"Quick", true, 23},     {1088, "JumpOut", L"JumpOut", true, 21},
    {1089, "Menu", L"Menu", true, 15},       {1090, "Muli", L"Muli", true, 17},
    {1091, "Aid", L"Aid", true, 19},         {1092, "Record", L"Record", true, 16},
    {1093, "Info", L"Info", true, 24},       {1094, "Out", L"Out", true, 14},
};

LogicCommand MakePtzMoveRecord(std::string_view deviceId, int channel, int code, int value)
{
    LogicCommand record = Addressed(LOGIC_CMD_PTZ_MOVE, deviceId, channel);
    // The record's value field takes the direction code; the parameter called value goes to
    // wide32.
    record.value = code;
    record.wide32 = value;
    return record;
}

// The code only selects the lens part, so the caller must pass the direction that matches it.
// PTZ_IRIS_REDUCE with direction 2 and speed 5 gives value 2, wide32 3 and wide40 5.
LogicCommand MakePtzLensRecord(std::string_view deviceId, int channel, int code, int direction, int speed)
{
    LogicCommand record = Addressed(LOGIC_CMD_PTZ_LENS, deviceId, channel);
    record.value = direction;
    record.wide32 = LensPart(code);
    record.wide40 = speed;
    return record;
}

LogicCommand MakePtzPositionRecord(std::string_view deviceId, int channel, int x, int y, int zoom)
{
    LogicCommand record = Addressed(LOGIC_CMD_PTZ_PARAMETER, deviceId, channel);
    // Zoom goes in the first field and the coordinates in the wide ones: x 100, y 50, zoom 3 is
    // stored as value 3, wide32 100, wide40 50.
    record.value = zoom;
    record.wide32 = x;
    record.wide40 = y;
    return record;
}

LogicCommand MakeSwitchOutputRecord(std::string_view deviceId, int channel, bool on, int kind, int auxNumber)
{
    LogicCommand record = Addressed(LOGIC_CMD_SWITCH_OUTPUT, deviceId, channel);
    record.value = on ? 1 : 0;
    record.wide32 = kind;
    record.wide40 = kind == OUTPUT_AUX ? auxNumber : 0;
    return record;
}

// The number is not range-checked here, since remote key codes pass through this function as well
// as preset numbers.
LogicCommand MakePresetRecord(std::string_view deviceId, int channel, int operation, int number, std::string_view name)
{
    LogicCommand record = Addressed(LOGIC_CMD_PTZ_EXTENDED, deviceId, channel);
    record.value = operation;
    record.wide32 = number;
    CopyFixedText(record.secondText, name);
    return record;
}

LogicCommand MakeRemoteKeyRecord(std::string_view deviceId, int channel, int keyCode)
{
    // The key code takes the place of the preset number: "Zero" goes out with value 1
    // (PRESET_CALL) and wide32 32.
    return MakePresetRecord(deviceId, channel, PRESET_CALL, keyCode, "111");
}

tagPresetEntry MakePresetEntry(int number, std::string_view name)
{
    // Zeroed first, because PresetRecordsBytes writes out the whole struct, including the three
    // number bytes not set below.
    tagPresetEntry entry{};
    // Keeps the low 8 bits only, so 300 would become 44; callers need a number that fits in one
    // byte.
    const auto byte = static_cast<unsigned char>(number);
    std::memcpy(&entry.number, &byte, 1);
    CopyFixedText(entry.name, name);
    return entry;
}

int PresetNumber(const tagPresetEntry& entry)
{
    unsigned char byte = 0;
    // Reads the same single byte that MakePresetEntry writes. Bytes 05 01 00 00 give 5, where the
    // whole little-endian integer would be 261.
    std::memcpy(&byte, &entry.number, 1);
    return byte;
}

std::string_view PresetName(const tagPresetEntry& entry)
{
    return FieldText(entry.name);
}

std::map<int, tagPresetEntry> ReadPresetRecords(const void* data, std::size_t size)
{
    std::map<int, tagPresetEntry> presets;
    if (data == nullptr)
        return presets;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The bound is checked for a full record, so a partial tail is ignored: 80 bytes yield two
    // 36-byte entries and the last 8 are dropped.
    for (std::size_t at = 0; at + sizeof(tagPresetEntry) <= size; at += sizeof(tagPresetEntry)) {
        tagPresetEntry raw;
        // Copied out rather than cast in place, because the buffer need not be aligned for the
        // struct.
        std::memcpy(&raw, bytes + at, sizeof(raw));
        const int number = PresetNumber(raw);
        if (number < 1 || number > kMaxPresetNumber)
            continue;
        // Rebuilding the entry drops whatever followed the name's terminator or sat in the upper
        // number bytes.
        presets[number] = MakePresetEntry(number, PresetName(raw));
    }
    return presets;
}

std::string PresetRecordsBytes(const std::map<int, tagPresetEntry>& presets)
{
    std::string bytes;
    bytes.reserve(presets.size() * sizeof(tagPresetEntry));
    // The map key, not the number inside the entry, is what gets written, in ascending order. An
    // empty map gives an empty string.
    for (const auto& [number, entry] : presets) {
        const tagPresetEntry clean = MakePresetEntry(number, PresetName(entry));
        bytes.append(reinterpret_cast<const char*>(&clean), sizeof(clean));
    }
    return bytes;
}

CString PresetComboText(int number, const CString& name)
{
    CString text;
    text.Format(L"%d  %s", number, name.GetString());
    return text;
}

bool ParsePresetComboText(const CString& text, int& number, CString& name)
{
    const wchar_t* at = text.GetString();
    int value = 0;
    int digits = 0;
    // Stopping at nine digits keeps the value at 999999999 or less, which fits an int. The text's
    // terminator is not a digit, so it also ends the loop.
    while (at[digits] >= L'0' && at[digits] <= L'9' && digits < 9)
        value = value * 10 + (at[digits++] - L'0');
    if (digits == 0)
        return false;
    // "12  Gate" gives 12 and "Gate". Blanks at the start of a name are lost here, as they look
    // the same as the separator. Both outputs stay untouched when there is no leading digit.
    const wchar_t* rest = at + digits;
    while (*rest == L' ')
        ++rest;
    number = value;
    name = rest;
    return true;
}

namespace {
// One lock covers both containers, because a pair must appear in both or in neither when another
// thread looks.
std::mutex keysLock;
std::map<std::pair<std::string, int>, int> keysByChannel;  // guarded by keysLock
std::vector<std::pair<std::string, int>> channelsByKey;    // guarded by keysLock; key k at k - 1
}  // namespace

int MakeChannelKey(std::string_view deviceId, int channel)
{
    // Held over the search and the insertion, so two threads asking for the same new pair cannot
    // give it two numbers.
    std::lock_guard<std::mutex> hold(keysLock);
    auto pair = std::make_pair(std::string(deviceId), channel);
    const auto found = keysByChannel.find(pair);
    if (found != keysByChannel.end())
        return found->second;
    // Appended before the key is taken, so the new size is the key: the first pair sits at index 0
    // and gets 1. Nothing is ever removed, as that would shift the keys already handed out.
    channelsByKey.push_back(pair);
    const int key = static_cast<int>(channelsByKey.size());
    keysByChannel.emplace(std::move(pair), key);
    return key;
}

bool FindChannelOfKey(int key, std::string& deviceId, int& channel)
{
    std::lock_guard<std::mutex> hold(keysLock);
    // The test for less than 1 comes first, so a negative key is never cast to a huge unsigned
    // index.
    if (key < 1 || static_cast<std::size_t>(key) > channelsByKey.size())
        return false;
    deviceId = channelsByKey[static_cast<std::size_t>(key) - 1].first;
    channel = channelsByKey[static_cast<std::size_t>(key) - 1].second;
    return true;
}

CString PtzFilePath(const CString& programFolder, const CString& user, const CString& server,
                    std::string_view deviceId, int channel, const wchar_t* extension)
{
    const std::wstring wideId = Utf8ToWide(deviceId.substr(0, 1024));
    CString path;
    // No separator is added before "Ptz", so programFolder must end with a backslash. With names
    // that need no change, folder C:\App\, user admin, server srv, device cam1, channel 2 and
    // ".Preset" give C:\App\Ptz\admin_srv_cam1_2.Preset. The temporary strings live until Format
    // returns, which keeps their pointers valid.
    path.Format(L"%sPtz\\%s_%s_%s_%d%s", programFolder.GetString(), SafeFileNamePart(user).GetString(),
                SafeFileNamePart(server).GetString(), SafeFileNamePart(CString(wideId.c_str())).GetString(), channel,
                extension);
    return path;
}

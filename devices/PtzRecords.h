#pragma once
// The records of PTZ control: the command records the PTZ panel, the preset list and the remote
// keypad send (601, 602, 603, 607, 608), the preset entry shared by event 604 and the ".Preset"
// file, the channel keys that index the panel's per-channel data, and the names of the per-channel
// files in "Ptz".

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "corvex/Corvex.h"
#include "mfc/CString.h"

// One preset: the element of event 604's list and the record of the ".Preset" file.
struct tagPresetEntry {
    std::int32_t number;  // only its first byte is the number; the rest stays 0
    char name[32];        // ANSI, NUL-terminated within the field
};
static_assert(sizeof(tagPresetEntry) == 36);
static_assert(offsetof(tagPresetEntry, name) == 4);

constexpr int kMaxPresetNumber = 128;

// Pan and tilt directions of 601, as the panel's eight buttons send them.
enum PtzMoveCode { PTZ_UP = 1, PTZ_DOWN, PTZ_LEFT, PTZ_RIGHT, PTZ_LEFT_UP, PTZ_LEFT_DOWN, PTZ_RIGHT_UP, PTZ_RIGHT_DOWN };
// Lens codes of 602: 15..17 add zoom, focus, iris; 18..20 reduce them.
enum PtzLensCode { PTZ_ZOOM_ADD = 15, PTZ_FOCUS_ADD, PTZ_IRIS_ADD, PTZ_ZOOM_REDUCE, PTZ_FOCUS_REDUCE, PTZ_IRIS_REDUCE };
// Preset operations of 603.
enum PresetOperation { PRESET_CALL = 1, PRESET_SET = 2, PRESET_DELETE = 3 };
// Output kinds of 608.
enum SwitchOutputKind { OUTPUT_LIGHT = 1, OUTPUT_AUX = 4 };

LogicCommand MakePtzMoveRecord(std::string_view deviceId, int channel, int code, int value);
// direction 1 add, 2 reduce; the lens part (1 zoom, 2 focus, 3 iris) comes from the code.
LogicCommand MakePtzLensRecord(std::string_view deviceId, int channel, int code, int direction, int speed);
LogicCommand MakePtzPositionRecord(std::string_view deviceId, int channel, int x, int y, int zoom);
// auxNumber is read only for OUTPUT_AUX.
LogicCommand MakeSwitchOutputRecord(std::string_view deviceId, int channel, bool on, int kind, int auxNumber);
LogicCommand MakePresetRecord(std::string_view deviceId, int channel, int operation, int number, std::string_view name);
// A key of the remote keypad: a preset call whose name is "111" and whose number is the key code.
LogicCommand MakeRemoteKeyRecord(std::string_view deviceId, int channel, int keyCode);

// The 30 keys of the remote keypad: control id, skin name, caption ("" none), translated caption,
// key code (0 for "Exit", which sends nothing).
struct RemoteKey {
    int id;
    const char* skinName;
    const wchar_t* caption;
    bool translated;
    int keyCode;
};
extern const RemoteKey kRemoteKeys[30];

// A preset entry with the number in its first byte and the name cut to 31 bytes at a character
// boundary.
tagPresetEntry MakePresetEntry(int number, std::string_view name);
std::string_view PresetName(const tagPresetEntry& entry);
int PresetNumber(const tagPresetEntry& entry);
// The entries of a list or a file: whole records only, numbers 1..128 (later ones win), each
// name cut at its terminator or at the field's end; the result is ascending by number.
std::map<int, tagPresetEntry> ReadPresetRecords(const void* data, std::size_t size);
std::string PresetRecordsBytes(const std::map<int, tagPresetEntry>& presets);

// Combo texts "%d  %s": the number and the name after the blanks that follow it.
CString PresetComboText(int number, const CString& name);
bool ParsePresetComboText(const CString& text, int& number, CString& name);

// The key of a (device id, channel) pair: numbered from 1 as first seen in this process, so two
// channels never share one; the same pair always gets the same key. Keys are also the ids of
// the tours' timers.
int MakeChannelKey(std::string_view deviceId, int channel);
// The pair a key stands for; false for a key never made.
bool FindChannelOfKey(int key, std::string& deviceId, int& channel);

// "<folder>Ptz\<user>_<server>_<device>_<channel><extension>" with every name part made safe for
// a file name, so that no part leads out of "Ptz".
CString PtzFilePath(const CString& programFolder, const CString& user, const CString& server,
                    std::string_view deviceId, int channel, const wchar_t* extension);

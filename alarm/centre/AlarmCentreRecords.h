#pragma once
// The alarm centre's own records: one alarm of the alarm list, one source of the device
// information list with its per-kind cells, and one blinking source.

#include "mfc/CString.h"
#include "win/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CAlarmShowBtn;

// One alarm kind of one source. The tile belongs to the window; copies share it.
struct tagSourceCell {
    CAlarmShowBtn* tile = nullptr;
    RECT tileRect{};
    std::int32_t page = 0;
    std::int32_t alarmCode = 0;
    std::int32_t alarmState = 0;  // 0 none, 1 alarm (blink phase on), 2 alarm (phase off)
    std::int32_t armState = 0;    // 0 disarmed, 1 armed, 2 request pending
};

// Entry kinds; 2, 3, 4, 5 and 7 are also the source kinds of alarm tasks.
enum : int {
    DEVINFO_HOST = 0,
    DEVINFO_DEVICE = 1,
    DEVINFO_IPC = 2,
    DEVINFO_CHANNEL = 3,
    DEVINFO_INPUT = 4,
    DEVINFO_ZONE = 5,
    DEVINFO_IDMS = 6,
    DEVINFO_IDMS_CHANNEL = 7,
};

struct tagDeviceInfoList {
    std::int32_t kind = 0;
    std::int32_t row = 0;  // first list row of the group the entry belongs to
    char id[32] = {};
    std::int32_t channel = 0;
    std::map<std::int32_t, tagSourceCell> cells;
    CString name;
    CString ownerName;
    CString deptName;
};

struct tagAlarmBmp {
    char devid[32] = {};
    std::int32_t channel = 0;
    std::int32_t alarmtype = 0;
    std::int32_t blinkKind = 0;
    std::int32_t row = 0;
};

// The login of a camera put on a decoder window, kept for the command that takes it off again.
struct tagTvWallCamera {
    char kindCode[64] = {};
    char address[64] = {};
    std::int32_t port = 0;
    char user[64] = {};
    char password[64] = {};
};

// One TV-wall placement of an alarm's camera: kind 1 a decoder window (target the decoder's IPv4
// address, output its window index), kind 2 a VMS TV-wall output (target the server id). Copies
// share the camera record.
struct TvWallLinkRecord {
    std::int32_t sequence = 0;
    std::uint32_t target = 0;
    std::int32_t output = 0;
    std::int32_t kind = 0;
    std::shared_ptr<tagTvWallCamera> camera;
    std::int32_t cameraChannel = 0;
};

struct tagAlarmInfo {
    char devid[32] = {};
    std::int32_t chlindex = 0;
    std::int32_t alarmtype = 0;
    std::int32_t alarmstate = 0;
    std::int32_t kind = 0;
    std::int32_t confirm = 0;
    std::int32_t key = 0;
    std::int32_t devtype = 0;
    std::int32_t relate = 0;
    std::int32_t select = 0;
    std::vector<std::int32_t> cds;
    std::vector<TvWallLinkRecord> tvwnds;
    wchar_t reserved[32] = {};
    wchar_t timetext[32] = {};
    char timeansi[32] = {};
    std::int64_t time = 0;
};

// Cell keys and the alarm codes they hold.
constexpr int kCellKeyOwner = 0;
constexpr int kCellKeyMotion = 1;
constexpr int kCellKeyLoss = 2;
constexpr int kCellKeyCover = 3;
constexpr int kCellKeyExternal = 4;
constexpr int kCellKeyZone = 5;

// The iDms alarm codes, in the order of their cells.
constexpr int kIDmsAlarmCodes[25] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 202, 203,
                                     204, 205, 206, 207, 208, 209, 210, 211, 300, 301, 400, 401};

// The key of a source in the shown-task keys: id, channel and kind joined by "|".
CString MakeSourceKey(const char* sourceId, int channel, int kind);

#pragma once
// The alarm centre's records of the linkage it runs for an alarm: the display queue that decides
// which alarm owns the four video panes, the alarm of the last relation preview and the last alarm
// whose linkage ran, which "LastRelate" repeats.

#include "alarm/centre/AlarmCentreRecords.h"
#include "alarm/engine/AlarmRecords.h"

#include <cstdint>
#include <vector>

// One alarm waiting for the panes or owning them. kind is the list kind of the report (1 loss,
// 2 cover, 3 motion, 4 external, 5 disconnection, -1 other).
struct tagAlarmQueueItem {
    char devid[32] = {};
    std::int32_t chlindex = 0;
    std::int32_t kind = 0;
    std::int32_t devtype = 0;
    std::int32_t done = 0;
    char timeansi[32] = {};
    std::int32_t key = -1;
    std::int32_t spare = -1;
    std::vector<tagRelateChannel> channels;
};

// The alarm of the last relation preview; state -1 none, 0 present.
struct tagPreviewAlarm {
    char devid[32] = {};
    std::int32_t channel = 0;
    std::int32_t alarmType = 0;
    std::int32_t sourceKind = 0;
    std::vector<std::int32_t> cds;
    std::vector<TvWallLinkRecord> tvwnds;
    char timeText[32] = {};
    std::int64_t time = 0;
    std::int32_t state = -1;
};

// The last alarm whose linkage ran: its key lives in CAlarmDlg::lastLinkedKey.
struct tagLastLinkedAlarm {
    char devid[32] = {};
    std::int32_t channel = 0;
    std::int32_t alarmType = 0;
    std::int32_t sourceKind = 0;
    tagRelateChannel cameras[4] = {};
    std::int32_t count = 0;
};

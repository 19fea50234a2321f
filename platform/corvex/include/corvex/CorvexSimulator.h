#pragma once
// Hooks of the simulated device site behind ICorvex, for tests and demonstrations: they act as
// the site would (a device dropping off line, a stream breaking, an alarm input firing) and the
// library reports it through its events exactly as it reports what its own schedule does.
// Every hook answers -1 when the object is not part of the logged-in site.

#include <cstdint>

#include "corvex/Corvex.h"

// Sends one event record through the registered callback, on the library's thread.
int CorvexInjectEvent(ICorvex* corvex, const LogicCommand* record);
// kind: "Device" (id = the device number), "Server", "AlarmHost" or "IDms". Reports 403, 404,
// 405 or 413; a device's open streams break (209 status 1) and come back (209 status 2).
int CorvexSetObjectOnline(ICorvex* corvex, const char* kind, const char* id, int online);
// Stream status of every stream of a window: 1 paused, 2 running again, 3 stopped and closed.
int CorvexSetStreamStatus(ICorvex* corvex, int windowId, int status);
// Starts (started 1) or ends an alarm input of the site: a device's channel or input (alarm code
// 1..4), an alarm host's zone (the code is not read) or an iDms channel (an iDms alarm code). Only
// an armed input is reported: 801 for devices and zones (with 803 for the zone marks), 807 for the
// start of an iDms alarm. -1 also for a code or channel the source does not have.
int CorvexFireDeviceAlarm(ICorvex* corvex, const char* deviceId, int alarmKind, int channel, int started);
// One alarm of the site, source kind 1 device, 2 alarm host (zone), 3 iDms: bit 1 in alarm now,
// bit 2 reported (its start went out), bit 4 acknowledged by ConfirmAlarm; 0 when it never fired.
int CorvexGetAlarmState(ICorvex* corvex, const char* sourceId, int channel, int alarmCode, int sourceKind);
// The time last marked (SetChannelMarkTime) on the channel's running recording; -1 when none.
int CorvexGetChannelMark(ICorvex* corvex, const char* deviceId, int channel, std::int64_t* time);
// The camera of a PTZ channel as it points now (a preset call glides there over a second).
struct CorvexPtzState {
    double pan;    // degrees, 0..360
    double tilt;   // degrees, -45..45, up positive
    double zoom;   // 1..20
    int focus;     // 0..100
    int iris;      // 0..100
    int light;
    int aux1;
    int aux2;
    int presetCount;
    char label[64];  // the last preset called or remote key pressed, "" none
};
// -1 for a fixed channel, a device of no session or one off line.
int CorvexGetPtzState(ICorvex* corvex, const char* deviceId, int channel, CorvexPtzState* state);
// Frames rendered by all streams since the library was created.
std::uint64_t CorvexFramesRendered(ICorvex* corvex);
// Storage-full notices (215) the program sent since the library was created.
int CorvexStorageFullNotices(ICorvex* corvex);
// The stop-linkage requests (902) accepted since the library was created; the last one's server
// id (cut to size) and its 32 channel bytes go to the outs that are not null.
int CorvexMatrixSends(ICorvex* corvex, char* serverId, int size, BYTE* mask);

// One recording of a channel-day as the site plans it (what a search of the day can find).
struct CorvexPlannedRecord {
    int type;                // 2 external alarm, 3 motion, 4 manual, 5 card, 6 normal
    std::int64_t beginTime;  // seconds since 1970
    std::int64_t endTime;
    char cardNumber[16];     // card records only
};
// The recordings of the channel on the local day that holds dayTime, as far as the platform
// clock's now and the kept days reach, ordered by begin. Fills at most capacity entries and
// answers how many there are; -1 before login or for a device or channel of no session.
int CorvexPlannedRecordings(ICorvex* corvex, const char* deviceId, int channel, std::int64_t dayTime,
                            CorvexPlannedRecord* records, int capacity);
// The folder of the platform storage's record files (native path); -1 before login or when the
// text does not fit.
int CorvexGetPlatformStoreFolder(ICorvex* corvex, char* folder, int size);
// The playback of a window (502): the record time it shows (ms since 1970), its speed step (-4..4:
// 1/8, 1/4, 1/3, 1/2, normal, 2, 3, 4 and 8 times) and whether it is paused (bit 1), steps frame by
// frame (bit 2) or reached the file's end (bit 4). Any out pointer may be null. -1 when the window
// plays nothing.
int CorvexGetPlaybackState(ICorvex* corvex, int windowId, std::int64_t* recordTimeMs, int* rateStep, int* flags);
// The sound level (SetPlaybackVolume) of a playback window; -1 when the window plays nothing.
int CorvexGetPlaybackVolume(ICorvex* corvex, int windowId);
// NewMemory blocks not yet freed with DeleteMemory, process-wide.
int CorvexLiveMemoryBlocks();
// The site's voice talk: its device-level flag (0 or 1) with the device id (cut to fit size) and
// channel, and whether a talk recording (210) writes its file; -1 when nothing talks.
int CorvexGetTalk(ICorvex* corvex, char* deviceId, int size, int* channel, int* recording);
// Requests the site takes without answering (210, 211, 418, 703, 704, 901, 907) and the talk
// requests 701 and 702, as counted since the library was created.
int CorvexRequestCount(ICorvex* corvex, int code);
// The Tunnel text of the index-th last 901 or 907 (0 the last; the site keeps 16 of each), cut to
// fit size; -1 when there is no such text.
int CorvexGetTunnelText(ICorvex* corvex, int code, int index, char* text, int size);
// The window whose sound plays (OpenSound), 0 none.
int CorvexGetSoundWindow(ICorvex* corvex);
// The site's decoders. Messages a decoder was sent (SendDecoderText, whatever became of them):
// the count, and the text of message index (cut to size) when text is not null.
int CorvexDecoderMessages(ICorvex* corvex, const char* decoderId, int index, char* text, int size);
// One decoder window (0-based) as the decoder shows it: its play state (0 plan running, 1 nothing,
// 2 a channel by hand or for an alarm, 4 plan paused) and, for state 2, the address and channel
// shown. Answers the decoder's window count, -1 when it never heard from the program.
struct CorvexDecoderWindow {
    int nPlay;
    int nShow;
    int nState;
    char address[64];
    int channel;
};
int CorvexGetDecoderWindow(ICorvex* corvex, const char* decoderId, int window, CorvexDecoderWindow* out);

// One message of the alarm centre the site took: 802 (kind 1 speech, 0 text message; server is
// the target's address and port), 804 (alarm report) or 805 (verification) to a CDS server (its
// id). Reports and verifications reach only an on-line server of type "CDS"; refused ones are
// journalled with delivered 0.
struct CorvexAlarmCentreDelivery {
    int code;
    int kind;
    int delivered;
    char server[64];
    char extra[32];   // the speech language as decimal text, or the message's telephone
    char text[8192];  // the XML text of 804/805, the spoken or sent text of 802
};
// The index-th message (0 the first) since the library was created; -1 when there is none.
int CorvexGetAlarmCentreDelivery(ICorvex* corvex, int index, CorvexAlarmCentreDelivery* delivery);

#pragma once
// A device of the organisation: a recorder with channels, a camera (type "IPC", its own single
// channel 0) or a decoder (type "NVD"), with its alarm inputs and outputs, its login data and the
// current user's rights on it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "model/DeviceWalkFacts.h"
#include "model/FLXmlNode.h"
#include "win/Types.h"

class CFLChannel;
class CFLAlarm;
class CFLAlarmOut;

// Numbers of the rights flags and blocks the program reads.
enum : int {
    RIGHT_FLAG_LISTED = 1,
    RIGHT_FLAG_LIVE = 3,
    RIGHT_FLAG_CAMERA_OTHER = 5,
    RIGHT_FLAG_CAMERA_PLAYBACK = 6,
    RIGHT_FLAG_SERVER = 10,
    RIGHT_FLAG_TALK = 11,
};
enum : int {
    RIGHT_BLOCK_LIVE = 1,
    RIGHT_BLOCK_PLAYBACK = 2,
    RIGHT_BLOCK_OTHER = 4,
    RIGHT_BLOCK_ALARM = 5,
    RIGHT_BLOCK_SERVER = 6,
};

class CFLRights {
public:
    virtual ~CFLRights() = default;

    // Flags and blocks are numbered from 1. Numbers outside a block are never granted.
    int Flag(int n) const;
    bool IsChannelGranted(int block, int channel) const;

    std::int32_t flags[12] = {};
    BYTE blocks[7][32] = {};
};

class CFLDevice : public CFLXmlNode {
public:
    CFLDevice();
    ~CFLDevice() override;

    // Channels, alarm inputs and alarm outputs are stored under caller-given keys (their numbers).
    // Only First, Next, Get and Set move a cursor; Get of an absent key leaves it.
    virtual int AddChannel(int key, CFLChannel* child);
    virtual int RemoveChannel(int key, int unused = 0);
    virtual int GetChannelCount();
    virtual int FirstChannelId();
    virtual CFLChannel* NextChannel();
    virtual CFLChannel* GetChannel(int key);
    virtual void SetChannelCursor(int key);
    virtual int IsChannelCursorValid();
    // Appends every channel in key order, as a walk from FirstChannelId gathers them, and leaves
    // the cursor where that walk does; a tree's fill lists a large site's hundred thousand.
    void AppendChannels(std::vector<CFLChannel*>& out);
    // The first channel in key order for which taken(channel) holds, or null, with the cursor left
    // where FirstCursorChild's walk leaves it; read from the list, without a look-up per step, and
    // only as far as the channel that decides (mostly the first of ten).
    template <class Taken>
    CFLChannel* FirstChannelWhere(Taken&& taken);
    // Room for that many channels and alarm inputs, for a device made with all of them at once: a
    // large site's copy made each device's lists grow one step at a time, a fresh block per step.
    void ReserveChildren(std::size_t channelCount, std::size_t alarmCount);
    virtual int AddAlarm(int key, CFLAlarm* child);
    virtual int RemoveAlarm(int key, int unused = 0);
    virtual int GetAlarmCount();
    virtual int FirstAlarmId();
    virtual CFLAlarm* NextAlarm();
    virtual CFLAlarm* GetAlarm(int key);
    virtual void SetAlarmCursor(int key);
    virtual int IsAlarmCursorValid();
    virtual int AddAlarmOut(int key, CFLAlarmOut* child);
    virtual int RemoveAlarmOut(int key, int unused = 0);
    virtual int GetAlarmOutCount();
    virtual int FirstAlarmOutId();
    virtual CFLAlarmOut* NextAlarmOut();
    virtual CFLAlarmOut* GetAlarmOut(int key);
    virtual void SetAlarmOutCursor(int key);
    virtual int IsAlarmOutCursorValid();

    // A deep copy with every member, channel, alarm input and output; null when out of memory.
    CFLDevice* Clone();

    // What a walk over many devices reads of this one (DeviceWalkFacts): its channels as
    // FirstChannelWhere walks them, its alarm inputs as their cursor's walk does. Both cursors are
    // left as they were. Places past 0xfffe count as 0xfffe.
    DeviceWalkFacts WalkFacts();

    bool IsCamera() const;   // type "IPC"
    bool IsDecoder() const;  // type "NVD"

    char deviceId[32] = {};  // the device number in decimal
    char deviceType[32] = {};
    char name[32] = {};
    char description[256] = {};
    std::int32_t outputCount = 0;  // outputs of a decoder
    char protocol[64] = {};        // device kind code ("dahua", "hik", ...)
    char model[32] = {};
    char address[64] = {};
    std::int32_t port = 0;
    std::int32_t extraNumber1 = 0;
    char userName[64] = {};
    char password[32] = {};
    std::int32_t extraNumber2 = 0;
    CFLRights rights;

protected:
    CFLChildMap<CFLChannel> channels;
    CFLChildMap<CFLAlarm> alarms;
    CFLChildMap<CFLAlarmOut> alarmOuts;
    std::int32_t curChannel = 0;
    std::int32_t curAlarm = 0;
    std::int32_t curAlarmOut = 0;
};

template <class Taken>
CFLChannel* CFLDevice::FirstChannelWhere(Taken&& taken)
{
    // The walk: First (a first key of -1 is taken for no children), Get at the cursor, then Next
    // while the child is there; it stops at the first taken, or with the cursor at -1 past the end.
    if (channels.empty())
        return nullptr;
    if (channels.begin()->first == -1) {
        curChannel = -1;
        return nullptr;
    }
    for (const auto& [key, child] : channels) {
        curChannel = key;
        if (child == nullptr)
            return nullptr;
        if (taken(child))
            return child;
    }
    curChannel = -1;
    return nullptr;
}

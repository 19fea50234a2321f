/*
 * Declares a tree node that holds its own texts, numbers and rights beside two maps of children.
 * Readers reach the children through a cursor per map: they take the first key, get the child at
 * it, then step on while the cursor is valid. The cursor is part of the host, so even reading
 * moves its state, and the walking methods are not const.
 */
#pragma once
// An alarm panel of the organisation with its zones (host channels) and alarm outputs.

#include <cstdint>
#include <map>

#include "model/FLXmlNode.h"
#include "win/Types.h"

// The maps store pointers, so naming the two child types is enough here.
class CFLHostChannel;
class CFLAlarmOut;

class CFLHostRights {
public:
    virtual ~CFLHostRights() = default;

    // Flag 1: the alarm host is listed. Zones outside a block are never granted.
    int Flag(int n) const;
    bool IsChannelGranted(int block, int channel) const;

    std::int32_t flags[2] = {};
    BYTE blocks[5][256] = {};
};

class CFLAlarmHost : public CFLXmlNode {
public:
    CFLAlarmHost();
    ~CFLAlarmHost() override;

    virtual int AddChannel(int key, CFLHostChannel* child);
    virtual int RemoveChannel(int key, int unused = 0);
    virtual int GetChannelCount();
    virtual int FirstChannelId();
    virtual void SetChannelCursor(int key);
    virtual int AddAlarmOut(int key, CFLAlarmOut* child);
    virtual int RemoveAlarmOut(int key, int unused = 0);
    virtual int GetAlarmOutCount();
    virtual int FirstAlarmOutId();
    virtual void SetAlarmOutCursor(int key);
    CFLHostChannel* GetChannel(int key);
    CFLHostChannel* NextChannel();
    int IsChannelCursorValid();
    CFLAlarmOut* GetAlarmOut(int key);
    CFLAlarmOut* NextAlarmOut();
    int IsAlarmOutCursorValid();

    // Returns a new host that the caller has to take over, or null when it cannot be allocated.
    CFLAlarmHost* Clone();

    char hostId[32] = {};
    char name[32] = {};
    char extraText[256] = {};
    std::int32_t extraNumber1 = 0;
    char extraText2[64] = {};
    std::int32_t extraNumber2 = 0;
    std::int32_t extraNumber3 = 0;
    CFLHostRights rights;

protected:
    CFLChildMap<CFLHostChannel> channels;
    CFLChildMap<CFLAlarmOut> alarmOuts;
    // The cursors hold keys, not positions in the maps.
    std::int32_t curChannel = 0;
    std::int32_t curAlarmOut = 0;
};

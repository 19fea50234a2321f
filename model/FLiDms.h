#pragma once
// An iDms node of the organisation with its channels, each linked to a video channel, and the
// current user's rights on it.

#include <cstdint>
#include <map>

#include "model/FLXmlNode.h"
#include "win/Types.h"

class CFLiDmsChannel;

class CFLiDmsRights {
public:
    virtual ~CFLiDmsRights() = default;

    std::int32_t flag = 0;  // the iDms node is listed
};

class CFLiDms : public CFLXmlNode {
public:
    CFLiDms();
    ~CFLiDms() override;

    virtual int AddChannel(int key, CFLiDmsChannel* child);
    virtual int RemoveChannel(int key, int unused = 0);
    virtual int GetChannelCount();
    virtual int FirstChannelId();
    virtual void SetChannelCursor(int key);
    CFLiDmsChannel* GetChannel(int key);
    CFLiDmsChannel* NextChannel();
    int IsChannelCursorValid();

    CFLiDms* Clone();

    // Blocks are numbered from 1; channels outside 0..1023 are never granted.
    bool IsChannelGranted(int block, int channel) const;
    // Shown in trees when any of the three blocks grants it.
    bool IsChannelGrantedInAnyBlock(int channel) const;

    char idmsId[32] = {};
    char name[32] = {};
    std::int32_t extraNumber = 0;
    char idmsType[64] = {};
    char detailText[64] = {};
    char extraText[256] = {};
    CFLiDmsRights rights;
    BYTE rightBlocks[3][1024] = {};

protected:
    CFLChildMap<CFLiDmsChannel> channels;
    std::int32_t curChannel = 0;
};

#pragma once
// A platform server of the organisation (VMS, decoder or CDS server) with its own video channels
// and the current user's rights on it.

#include <cstdint>
#include <map>

#include "model/FLDevice.h"
#include "model/FLXmlNode.h"

class CFLServer : public CFLXmlNode {
public:
    CFLServer();
    ~CFLServer() override;

    virtual int AddChannel(int key, CFLChannel* child);
    virtual int RemoveChannel(int key, int unused = 0);
    virtual int GetChannelCount();
    virtual int FirstChannelId();
    CFLChannel* GetChannel(int key);
    CFLChannel* NextChannel();
    int IsChannelCursorValid();

    CFLServer* Clone();

    char serverId[32] = {};
    char extraId[32] = {};
    char name[32] = {};
    char extraText[256] = {};
    char serverType[32] = {};  // "CDS" for the servers alarms are forwarded to
    CFLRights rights;          // flag 10: listed and usable; block 6: its channels

protected:
    CFLChildMap<CFLChannel> channels;
    std::int32_t curChannel = 0;
};

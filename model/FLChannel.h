#pragma once
// The leaves of the organisation tree: video channels of devices and servers, alarm inputs of
// devices, zones of alarm hosts, channels of iDms nodes and alarm outputs. Each is stored by its
// owner under its number. Clone copies the members and the parent link; the copy is added nowhere.

#include <cstdint>

#include "model/FLXmlNode.h"

class CFLChannel : public CFLXmlNode {
public:
    CFLChannel();
    virtual CFLChannel* Clone();

    // "2" and "3" select the channel icons of kinds 4 and 5; compared with the terminator.
    bool IsChannelType(const char* type) const;

    std::int32_t number = 0;
    char name[32] = {};
    std::int32_t channelId = 0;  // unique in the organisation
    char channelType[32] = {};
    char extraText[4] = {};
};

class CFLAlarm : public CFLXmlNode {
public:
    CFLAlarm();

    std::int32_t number = 0;
    char name[32] = {};
};

class CFLHostChannel : public CFLXmlNode {
public:
    CFLHostChannel();
    virtual CFLHostChannel* Clone();

    std::int32_t number = 0;
    char name[32] = {};
    std::int32_t channelId = 0;
    std::int32_t extraNumber = 0;
    char extraText[256] = {};
};

class CFLiDmsChannel : public CFLXmlNode {
public:
    CFLiDmsChannel();
    virtual CFLiDmsChannel* Clone();

    std::int32_t number = 0;
    char name[32] = {};
    char channelIdText[32] = {};
    std::int32_t extraNumber = 0;
    char extraText[64] = {};
    std::int32_t linkedChannelId = 0;  // channelId of the video channel that belongs to it
};

class CFLAlarmOut : public CFLXmlNode {
public:
    CFLAlarmOut();
    virtual CFLAlarmOut* Clone();

    std::int32_t number = 0;
    char name[32] = {};
    std::int32_t extraNumber = 0;
    char extraText[32] = {};
};

// Member-by-member copies as the owners' deep copies make them: every member, no parent.
void CopyChannelMembers(const CFLChannel& from, CFLChannel& to);
void CopyHostChannelMembers(const CFLHostChannel& from, CFLHostChannel& to);
void CopyIDmsChannelMembers(const CFLiDmsChannel& from, CFLiDmsChannel& to);
void CopyAlarmOutMembers(const CFLAlarmOut& from, CFLAlarmOut& to);

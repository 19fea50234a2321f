/*
 * Sets up and copies the leaf nodes of the tree. The constructors only mark the node's type, as
 * the other members start from the initialisers in their classes. For host channels, iDms channels
 * and alarm outputs, Clone allocates a node, fills it through the matching Copy function and then
 * adds the parent link. The Copy functions also serve an owner's deep copy, where the new child
 * belongs under another parent.
 */
#include "model/FLChannel.h"

#include <cstring>
#include <new>

CFLChannel::CFLChannel()
{
    nodeType = FL_NODE_CHANNEL;
}

CFLChannel* CFLChannel::Clone()
{
    CFLChannel* copy = new (std::nothrow) CFLChannel();
    // The Clone methods allocate without exceptions and return null on failure, before anything is
    // copied.
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy->channelType, channelType, sizeof channelType);
    copy->channelId = channelId;
    copy->number = number;
    std::memcpy(copy->name, name, sizeof name);
    copy->parent = parent;
    return copy;
}

bool CFLChannel::IsChannelType(const char* type) const
{
    // Counting the terminator makes this a match of the whole text: "2" compares two bytes and so
    // does not match "21". A type of 32 or more characters gives n above 32 and is refused before
    // memcmp could read past the array. type must not be null.
    std::size_t n = std::strlen(type) + 1;
    return n <= sizeof channelType && std::memcmp(channelType, type, n) == 0;
}

CFLAlarm::CFLAlarm()
{
    nodeType = FL_NODE_ALARM;
}

CFLHostChannel::CFLHostChannel()
{
    nodeType = FL_NODE_HOSTCHANNEL;
}

CFLHostChannel* CFLHostChannel::Clone()
{
    CFLHostChannel* copy = new (std::nothrow) CFLHostChannel();
    if (copy == nullptr)
        return nullptr;
    CopyHostChannelMembers(*this, *copy);
    // The link is set here because the Copy function leaves it out; the parent itself is not told
    // of the copy.
    copy->parent = parent;
    return copy;
}

CFLiDmsChannel::CFLiDmsChannel()
{
    nodeType = FL_NODE_IDMSCHANNEL;
}

CFLiDmsChannel* CFLiDmsChannel::Clone()
{
    CFLiDmsChannel* copy = new (std::nothrow) CFLiDmsChannel();
    if (copy == nullptr)
        return nullptr;
    CopyIDmsChannelMembers(*this, *copy);
    copy->parent = parent;
    return copy;
}

CFLAlarmOut::CFLAlarmOut()
{
    nodeType = FL_NODE_ALARMOUT;
}

CFLAlarmOut* CFLAlarmOut::Clone()
{
    CFLAlarmOut* copy = new (std::nothrow) CFLAlarmOut();
    if (copy == nullptr)
        return nullptr;
    CopyAlarmOutMembers(*this, *copy);
    copy->parent = parent;
    return copy;
}

// Overwrites an existing node and leaves its nodeType and parent alone. Texts are copied as whole
// arrays, so the result does not depend on where their terminator stands.
void CopyChannelMembers(const CFLChannel& from, CFLChannel& to)
{
    to.number = from.number;
    std::memcpy(to.name, from.name, sizeof to.name);
    to.channelId = from.channelId;
    std::memcpy(to.channelType, from.channelType, sizeof to.channelType);
    std::memcpy(to.extraText, from.extraText, sizeof to.extraText);
}

void CopyHostChannelMembers(const CFLHostChannel& from, CFLHostChannel& to)
{
    to.number = from.number;
    std::memcpy(to.name, from.name, sizeof to.name);
    to.channelId = from.channelId;
    to.extraNumber = from.extraNumber;
    std::memcpy(to.extraText, from.extraText, sizeof to.extraText);
}

void CopyIDmsChannelMembers(const CFLiDmsChannel& from, CFLiDmsChannel& to)
{
    to.number = from.number;
    std::memcpy(to.name, from.name, sizeof to.name);
    std::memcpy(to.channelIdText, from.channelIdText, sizeof to.channelIdText);
    to.extraNumber = from.extraNumber;
    std::memcpy(to.extraText, from.extraText, sizeof to.extraText);
    // Copied as a number, so the copy refers to the same video channel as the original.
    to.linkedChannelId = from.linkedChannelId;
}

void CopyAlarmOutMembers(const CFLAlarmOut& from, CFLAlarmOut& to)
{
    to.number = from.number;
    std::memcpy(to.name, from.name, sizeof to.name);
    to.extraNumber = from.extraNumber;
    std::memcpy(to.extraText, from.extraText, sizeof to.extraText);
}

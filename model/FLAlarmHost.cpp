/*
 * Keeps an alarm host's channels and alarm outputs in two keyed maps and hands the work on them to
 * the shared fl_maps helpers. Each map is paired with a cursor member that the First, Get, Next
 * and cursor-valid calls share, so the calls of one walk depend on those before it. Clone builds a
 * second host with children of its own, and the destructor gives up both maps' children.
 */
#include "model/FLAlarmHost.h"

#include <cstring>
#include <new>

#include "model/FLChannel.h"
#include "model/FLNodeMaps.h"

int CFLHostRights::Flag(int n) const
{
    return fl_maps::RightsFlag(flags, n);
}

bool CFLHostRights::IsChannelGranted(int block, int channel) const
{
    return fl_maps::RightsGranted(blocks, block, channel);
}

CFLAlarmHost::CFLAlarmHost()
{
    nodeType = FL_NODE_ALARMHOST;
}

CFLAlarmHost::~CFLAlarmHost()
{
    // The maps hold plain pointers, so their own destructors would free no child; a child must
    // therefore not be deleted elsewhere while it is still in a map.
    fl_maps::DeleteAll(channels);
    fl_maps::DeleteAll(alarmOuts);
}

int CFLAlarmHost::AddChannel(int key, CFLHostChannel* child) { return fl_maps::AddKeyed(channels, key, child, this); }
// The second argument is ignored; the key alone picks the child.
int CFLAlarmHost::RemoveChannel(int key, int) { return fl_maps::RemoveKeyed(channels, key); }
int CFLAlarmHost::GetChannelCount() { return static_cast<int>(channels.size()); }
// Channels and alarm outputs have separate cursors, so a walk over one leaves a walk over the
// other in place, while two walks over the same map disturb each other.
int CFLAlarmHost::FirstChannelId() { return fl_maps::First(channels, curChannel); }
// Stores the key without looking it up, so a key that has no child is accepted here.
void CFLAlarmHost::SetChannelCursor(int key) { curChannel = key; }
CFLHostChannel* CFLAlarmHost::GetChannel(int key) { return fl_maps::GetKeyed(channels, curChannel, key); }
CFLHostChannel* CFLAlarmHost::NextChannel() { return fl_maps::Next(channels, curChannel); }
int CFLAlarmHost::IsChannelCursorValid() { return fl_maps::CursorValid(channels, curChannel); }

int CFLAlarmHost::AddAlarmOut(int key, CFLAlarmOut* child) { return fl_maps::AddKeyed(alarmOuts, key, child, this); }
int CFLAlarmHost::RemoveAlarmOut(int key, int) { return fl_maps::RemoveKeyed(alarmOuts, key); }
int CFLAlarmHost::GetAlarmOutCount() { return static_cast<int>(alarmOuts.size()); }
int CFLAlarmHost::FirstAlarmOutId() { return fl_maps::First(alarmOuts, curAlarmOut); }
void CFLAlarmHost::SetAlarmOutCursor(int key) { curAlarmOut = key; }
CFLAlarmOut* CFLAlarmHost::GetAlarmOut(int key) { return fl_maps::GetKeyed(alarmOuts, curAlarmOut, key); }
CFLAlarmOut* CFLAlarmHost::NextAlarmOut() { return fl_maps::Next(alarmOuts, curAlarmOut); }
int CFLAlarmHost::IsAlarmOutCursorValid() { return fl_maps::CursorValid(alarmOuts, curAlarmOut); }

CFLAlarmHost* CFLAlarmHost::Clone()
{
    CFLAlarmHost* copy = new (std::nothrow) CFLAlarmHost();
    // A failed allocation of the host gives null instead of an exception, so the caller has to
    // test the result.
    if (copy == nullptr)
        return nullptr;
    copy->extraNumber1 = extraNumber1;
    copy->extraNumber2 = extraNumber2;
    copy->extraNumber3 = extraNumber3;
    std::memcpy(copy->hostId, hostId, sizeof hostId);
    std::memcpy(copy->name, name, sizeof name);
    std::memcpy(copy->extraText, extraText, sizeof extraText);
    std::memcpy(copy->extraText2, extraText2, sizeof extraText2);
    copy->SetChannelCursor(curChannel);
    copy->SetAlarmOutCursor(curAlarmOut);
    std::memcpy(copy->rights.flags, rights.flags, sizeof rights.flags);
    std::memcpy(copy->rights.blocks, rights.blocks, sizeof rights.blocks);
    // Reads the children through this host's own cursor methods, which is why Clone is not const.
    // The copies go in through the new host's AddChannel, which passes the new host, not this one,
    // along with the child.
    fl_maps::CloneKeyed(*this, curChannel, &CFLAlarmHost::FirstChannelId, &CFLAlarmHost::GetChannel,
                        &CFLAlarmHost::IsChannelCursorValid, &CFLAlarmHost::NextChannel, CopyHostChannelMembers,
                        *copy, &CFLAlarmHost::AddChannel);
    fl_maps::CloneKeyed(*this, curAlarmOut, &CFLAlarmHost::FirstAlarmOutId, &CFLAlarmHost::GetAlarmOut,
                        &CFLAlarmHost::IsAlarmOutCursorValid, &CFLAlarmHost::NextAlarmOut, CopyAlarmOutMembers,
                        *copy, &CFLAlarmHost::AddAlarmOut);
    return copy;
}

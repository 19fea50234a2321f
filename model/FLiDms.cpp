/*
 * Keeps the channels of one iDms node in a map with a single cursor, answers from the right blocks
 * which channels are granted, and copies the whole node. The map work is left to the fl_maps
 * helpers, which are handed the map and the cursor. Clone copies the plain fields first, then
 * passes this node's walk functions on so that channel copies are added to the new node.
 */
#include "model/FLiDms.h"

#include <cstring>
#include <new>

#include "model/FLChannel.h"
#include "model/FLNodeMaps.h"

CFLiDms::CFLiDms()
{
    nodeType = FL_NODE_IDMS;
    std::strcpy(idmsType, "iDms");
}

CFLiDms::~CFLiDms()
{
    // The base destructor does not know this map, so the channels are deleted here.
    fl_maps::DeleteAll(channels);
}

int CFLiDms::AddChannel(int key, CFLiDmsChannel* child) { return fl_maps::AddKeyed(channels, key, child, this); }
int CFLiDms::RemoveChannel(int key, int) { return fl_maps::RemoveKeyed(channels, key); }
int CFLiDms::GetChannelCount() { return static_cast<int>(channels.size()); }
int CFLiDms::FirstChannelId() { return fl_maps::First(channels, curChannel); }
void CFLiDms::SetChannelCursor(int key) { curChannel = key; }
CFLiDmsChannel* CFLiDms::GetChannel(int key) { return fl_maps::GetKeyed(channels, curChannel, key); }
CFLiDmsChannel* CFLiDms::NextChannel() { return fl_maps::Next(channels, curChannel); }
int CFLiDms::IsChannelCursorValid() { return fl_maps::CursorValid(channels, curChannel); }

bool CFLiDms::IsChannelGranted(int block, int channel) const
{
    return fl_maps::RightsGranted(rightBlocks, block, channel);
}

bool CFLiDms::IsChannelGrantedInAnyBlock(int channel) const
{
    return IsChannelGranted(1, channel) || IsChannelGranted(2, channel) || IsChannelGranted(3, channel);
}

CFLiDms* CFLiDms::Clone()
{
    // The caller owns the copy; its parent stays null, and null comes back when the node heap has
    // no room.
    CFLiDms* copy = new (std::nothrow) CFLiDms();
    if (copy == nullptr)
        return nullptr;
    copy->extraNumber = extraNumber;
    std::memcpy(copy->idmsId, idmsId, sizeof idmsId);
    std::memcpy(copy->name, name, sizeof name);
    std::memcpy(copy->detailText, detailText, sizeof detailText);
    std::memcpy(copy->idmsType, idmsType, sizeof idmsType);
    std::memcpy(copy->extraText, extraText, sizeof extraText);
    copy->rights.flag = rights.flag;
    copy->SetChannelCursor(curChannel);
    std::memcpy(copy->rightBlocks, rightBlocks, sizeof rightBlocks);
    fl_maps::CloneKeyed(*this, curChannel, &CFLiDms::FirstChannelId, &CFLiDms::GetChannel,
                        &CFLiDms::IsChannelCursorValid, &CFLiDms::NextChannel, CopyIDmsChannelMembers, *copy,
                        &CFLiDms::AddChannel);
    return copy;
}

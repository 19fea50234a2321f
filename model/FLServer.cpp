/*
 * Keeps a server's channels in one keyed map with a cursor, using the same fl_maps templates as a
 * device, and copies the server together with its rights and channels. The server deletes the
 * channels still in its map when it is destroyed; RemoveChannel only takes one out.
 */
#include "model/FLServer.h"

#include <cstring>
#include <new>

#include "model/FLChannel.h"
#include "model/FLNodeMaps.h"

CFLServer::CFLServer()
{
    nodeType = FL_NODE_SERVER;
}

CFLServer::~CFLServer()
{
    fl_maps::DeleteAll(channels);
}

// Returns -1 for a null child or a key in use, and the caller then still owns the child.
int CFLServer::AddChannel(int key, CFLChannel* child) { return fl_maps::AddKeyed(channels, key, child, this); }
int CFLServer::RemoveChannel(int key, int) { return fl_maps::RemoveKeyed(channels, key); }
int CFLServer::GetChannelCount() { return static_cast<int>(channels.size()); }
int CFLServer::FirstChannelId() { return fl_maps::First(channels, curChannel); }
CFLChannel* CFLServer::GetChannel(int key) { return fl_maps::GetKeyed(channels, curChannel, key); }
CFLChannel* CFLServer::NextChannel() { return fl_maps::Next(channels, curChannel); }
int CFLServer::IsChannelCursorValid() { return fl_maps::CursorValid(channels, curChannel); }

CFLServer* CFLServer::Clone()
{
    CFLServer* copy = new (std::nothrow) CFLServer();
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy->serverId, serverId, sizeof serverId);
    std::memcpy(copy->extraId, extraId, sizeof extraId);
    std::memcpy(copy->name, name, sizeof name);
    std::memcpy(copy->extraText, extraText, sizeof extraText);
    std::memcpy(copy->serverType, serverType, sizeof serverType);
    // Taken before CloneKeyed walks this server's channels, since that walk moves curChannel, to
    // -1 when it reaches the end.
    copy->curChannel = curChannel;
    std::memcpy(copy->rights.flags, rights.flags, sizeof rights.flags);
    std::memcpy(copy->rights.blocks, rights.blocks, sizeof rights.blocks);
    fl_maps::CloneKeyed(*this, curChannel, &CFLServer::FirstChannelId, &CFLServer::GetChannel,
                        &CFLServer::IsChannelCursorValid, &CFLServer::NextChannel, CopyChannelMembers, *copy,
                        &CFLServer::AddChannel);
    return copy;
}

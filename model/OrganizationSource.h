#pragma once
// What the organisation cache asks of the device-logic library: the tree, the online states,
// the stream lists and two channel operations. The signatures are those of ICorvex; the context
// hands the cache a CorvexOrganizationSource over its ICorvex, and tests a fake of their own.
// Stream lists come from NewMemory; the cache frees them with DeleteMemory.

#include <cstdint>

#include "corvex/Corvex.h"

class CFLOrganization;

class IOrganizationSource {
public:
    virtual bool IsReady() = 0;
    virtual int CopyOrganization(CFLOrganization* root) = 0;
    virtual int GetDeviceOnlineState(const char* deviceId, int* state) = 0;
    virtual int GetServerOnlineState(const char* serverId, int* state) = 0;
    virtual int GetAlarmHostOnlineState(const char* hostId, int* state) = 0;
    virtual int GetIdmsOnlineState(const char* idmsId, int channel, int* state) = 0;
    virtual int GetWindowStreams(int windowId, LogicStreamInfo** list, int* count) = 0;
    virtual int GetChannelStreams(const char* deviceId, int channel, int streamFlag, LogicStreamInfo** list,
                                  int* count) = 0;
    // Every stream of every channel, in the order GetChannelStreams gives a channel's.
    virtual int GetAllStreams(LogicStreamInfo** list, int* count) = 0;
    virtual int GetRecordState(const char* deviceId, int channel, int streamFlag) = 0;
    virtual int SetChannelMarkTime(const char* deviceId, int channel, int flag, std::int64_t time) = 0;
    // The recording status of a channel's stream; -1 when there is none.
    virtual int GetChannelStreamStatus(const char* deviceId, int channel, int streamFlag,
                                       LogicChannelStatus* status) = 0;

protected:
    ~IOrganizationSource() = default;
};

class CorvexOrganizationSource final : public IOrganizationSource {
public:
    explicit CorvexOrganizationSource(ICorvex* corvex) : corvex(corvex) {}

    bool IsReady() override { return corvex->IsReady(); }
    int CopyOrganization(CFLOrganization* root) override { return corvex->CopyOrganization(root); }
    int GetDeviceOnlineState(const char* deviceId, int* state) override
    {
        return corvex->GetDeviceOnlineState(deviceId, state);
    }
    int GetServerOnlineState(const char* serverId, int* state) override
    {
        return corvex->GetServerOnlineState(serverId, state);
    }
    int GetAlarmHostOnlineState(const char* hostId, int* state) override
    {
        return corvex->GetAlarmHostOnlineState(hostId, state);
    }
    int GetIdmsOnlineState(const char* idmsId, int channel, int* state) override
    {
        return corvex->GetIdmsOnlineState(idmsId, channel, state);
    }
    int GetWindowStreams(int windowId, LogicStreamInfo** list, int* count) override
    {
        return corvex->GetWindowStreams(windowId, list, count);
    }
    int GetChannelStreams(const char* deviceId, int channel, int streamFlag, LogicStreamInfo** list,
                          int* count) override
    {
        return corvex->GetChannelStreams(deviceId, channel, streamFlag, list, count);
    }
    int GetAllStreams(LogicStreamInfo** list, int* count) override { return corvex->GetAllStreams(list, count); }
    int GetRecordState(const char* deviceId, int channel, int streamFlag) override
    {
        return corvex->GetRecordState(deviceId, channel, streamFlag);
    }
    int GetChannelStreamStatus(const char* deviceId, int channel, int streamFlag, LogicChannelStatus* status) override
    {
        return corvex->GetChannelStreamStatus(deviceId, channel, streamFlag, status);
    }
    int SetChannelMarkTime(const char* deviceId, int channel, int flag, std::int64_t time) override
    {
        return corvex->SetChannelMarkTime(deviceId, channel, flag, time);
    }

private:
    ICorvex* corvex;
};

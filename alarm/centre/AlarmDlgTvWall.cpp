// The alarm's linked cameras on the TV wall: a relation's own decoder windows, or otherwise the
// TV-wall outputs of VMS servers named in the global TV-wall record, over whose windows the
// cameras are spread. Every placement is remembered so that the confirmation takes it off again;
// the outputs' next window and window map live in the engine's copy of the global settings.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmLinkageText.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/DeviceKindCode.h"
#include "model/OrganizationCache.h"
#include "model/TNLVMSOperate.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::int32_t kTvWallRecordType = -1;

tagAlarmGlobal* TvWallRecord(AlarmGlobalList& globals)
{
    for (tagAlarmGlobal& record : globals)
        if (record.alarmtype == kTvWallRecordType)
            return &record;
    return nullptr;
}

// A camera resolved by the channel rule: IPC devices are their own channel.
struct PlacedCamera {
    bool found = false;
    std::uint32_t channelId = 0;
    std::string deviceId;
    int channel = 0;
    int kind = 0;
    std::string title;
};

PlacedCamera ResolveCamera(COrganizationCache* cache, const char* deviceId, int channel)
{
    PlacedCamera camera;
    CFLDevice* device = cache != nullptr ? cache->FindDevice(deviceId) : nullptr;
    if (device == nullptr)
        return camera;
    camera.deviceId = FieldText(device->deviceId);
    camera.channel = channel;
    camera.kind = DeviceKindNumber(std::string(FieldText(device->protocol)).c_str());
    if (device->IsCamera()) {
        camera.channelId = static_cast<std::uint32_t>(std::strtoul(camera.deviceId.c_str(), nullptr, 10));
        camera.title = FieldText(device->name);
    } else {
        CFLChannel* record = cache->FindDeviceChannel(device, channel);
        if (record == nullptr)
            return camera;
        camera.channelId = static_cast<std::uint32_t>(record->channelId);
        camera.title = FieldText(record->name);
    }
    camera.found = true;
    return camera;
}

void PostVmsText(IAlarmCentreHost& host, std::int32_t serverId, const char* text)
{
    const std::size_t length = std::strlen(text);
    void* block = NewMemory(static_cast<int>(length + 1));
    if (block == nullptr)
        return;
    std::memcpy(block, text, length + 1);
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_VMS_SEND);
    record.value = serverId;
    AttachHeapPart(record.part1, block);
    host.PostLogicCommand(record);
}

}  // namespace

void CAlarmDlg::RunTvWallLinkage(std::vector<TvWallLinkRecord>& out, int alarmKind, const char* sourceId, int channel,
                                 int sourceKind, const char* alarmText)
{
    CAlarmEngine* engine = host.AlarmEngine();
    COrganizationCache* cache = host.OrganizationCache();
    if (engine == nullptr || sourceId == nullptr)
        return;
    const int i = LinkageHostIndex(alarmKind, sourceKind);
    AlarmGlobalList globals;
    engine->GetGlobals(globals);
    tagAlarmGlobal* tvWall = TvWallRecord(globals);
    AlarmRelateList relates;
    engine->GetRelates(relates);
    const tagAlarmRelate* relate =
        FindLinkageRelate(relates, sourceId, channel, sourceKind, LinkageTypeIndex(alarmKind));
    if (relate == nullptr || relate->channels.empty())
        return;

    if (!relate->tvs.empty()) {
        // The decoder path sends one control text per camera to the relation's decoders. Its
        // text comes from the TV wall's decoder message builder, which is not part of the
        // program yet: the decoders are left alone until it is.
        return;
    }
    if (tvWall == nullptr || tvWall->tvs.empty())
        return;

    ICorvex* corvex = host.Corvex();
    auto eligible = [&](const tagAlarmTv& output) {
        if (output.wndnum <= 0 || cache == nullptr)
            return false;
        const std::string id = std::to_string(output.devid);
        CFLServer* server = cache->FindServer(id.c_str());
        if (server == nullptr)
            return false;
        int state = 0;
        if (corvex == nullptr || corvex->GetServerOnlineState(id.c_str(), &state) != 0 || state == 0)
            return false;
        if (cache->GetServerState(id.c_str()) == 0)
            return false;
        if (output.chlindex < 0 || output.chlindex >= 32 || server->rights.blocks[5][output.chlindex] == 0)
            return false;
        return host.FindMatrixChannel(output.devid, output.chlindex) != 0;
    };

    std::string server, user;
    host.ReadLoginDialogIdentity(server, user);
    const std::size_t cameraCount = relate->channels.size();
    std::size_t placed = 0;
    std::vector<tagAlarmTv>& outputs = tvWall->tvs;
    while (placed < cameraCount) {
        std::vector<std::size_t> candidates;
        for (std::size_t n = 0; n < outputs.size(); ++n)
            if (eligible(outputs[n]))
                candidates.push_back(n);
        if (candidates.empty())
            break;
        auto isFull = [&](std::size_t n) { return outputs[n].nextWindow >= outputs[n].wndnum; };
        const int left = static_cast<int>(cameraCount - placed);
        std::size_t chosen = outputs.size();
        int start = 0, count = 0;
        for (std::size_t n : candidates)
            if (!isFull(n) && outputs[n].windowMap.empty()) {
                chosen = n;
                break;
            }
        if (chosen != outputs.size()) {
            tagAlarmTv& output = outputs[chosen];
            start = output.nextWindow;
            count = std::min(left, output.wndnum - output.nextWindow);
            output.nextWindow += count;
        } else {
            auto first = [&](auto predicate) {
                for (std::size_t n : candidates)
                    if (predicate(n))
                        return n;
                return outputs.size();
            };
            chosen = first([&](std::size_t n) { return isFull(n) && outputs[n].windowMap.empty(); });
            if (chosen == outputs.size())
                chosen = first([&](std::size_t n) { return !isFull(n); });
            if (chosen == outputs.size())
                chosen = candidates.front();
            const bool allFull = std::all_of(candidates.begin(), candidates.end(), isFull);
            tagAlarmTv& output = outputs[chosen];
            if (allFull || (isFull(chosen) && output.windowMap.empty())) {
                start = 0;
                count = std::min(left, output.wndnum);
                output.nextWindow = count;
            } else {
                if (output.nextWindow >= output.wndnum)
                    output.nextWindow = 0;
                start = output.nextWindow;
                count = std::min(left, output.wndnum - output.nextWindow);
                output.nextWindow += count;
            }
            for (std::size_t n = 0; n < outputs.size(); ++n)
                if (n < chosen)
                    outputs[n].nextWindow = outputs[n].wndnum;
                else if (n > chosen)
                    outputs[n].nextWindow = 0;
        }
        const tagAlarmTv& output = outputs[chosen];
        ++linkageCounter;
        CTNLVMSOperate message;
        message.windowNum = output.wndnum;
        message.sendType = 0;
        message.alarm = 2;
        if (output.chlindex >= 0 && output.chlindex < 64)
            message.channelFlags[output.chlindex] = 1;
        const std::string alarmId = user + "|" + std::to_string(i) + "|" + std::to_string(linkageCounter) + "|" +
                                    (alarmText != nullptr ? alarmText : "");
        CopyFixedText(message.alarmId, alarmId);
        message.SetWindowNum(std::min(output.wndnum, CTNLVMSOperate::kMaxWindows));
        for (int w = start; w < start + count; ++w) {
            const tagRelateChannel& camera = relate->channels[placed++];
            if (w >= CTNLVMSOperate::kMaxWindows || message.windows[w] == nullptr)
                continue;
            const PlacedCamera resolved =
                ResolveCamera(cache, std::string(FieldText(camera.devid)).c_str(), camera.chlindex);
            if (!resolved.found)
                continue;
            XMLProtocalChannel* entry = message.windows[w]->AddChannel(resolved.channelId, 0, 10,
                                                                       static_cast<std::uint32_t>(-1), resolved.kind);
            if (entry == nullptr)
                continue;
            CopyFixedText(entry->deviceId, resolved.deviceId);
            entry->no = resolved.channel;
            CopyFixedText(entry->chlTitle, resolved.title);
        }
        if (message.BuildXml())
            PostVmsText(host, output.devid, message.GetXmlText());
        TvWallLinkRecord record;
        record.sequence = linkageCounter;
        record.target = static_cast<std::uint32_t>(output.devid);
        record.output = output.chlindex;
        record.kind = 2;
        out.push_back(record);
    }
    engine->SetGlobals(globals);
}

void CAlarmDlg::EndTvWallLinkage(std::vector<TvWallLinkRecord> records)
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return;
    AlarmGlobalList globals;
    engine->GetGlobals(globals);
    tagAlarmGlobal* tvWall = TvWallRecord(globals);
    bool changed = false;
    for (TvWallLinkRecord& record : records) {
        if (record.kind != 1)
            continue;
        // The stop command to the decoder window comes with the decoder path; the camera record is
        // freed in every case.
        record.camera.reset();
        if (tvWall == nullptr)
            continue;
        for (tagAlarmTv& output : tvWall->tvs)
            if (static_cast<std::uint32_t>(output.devid) == record.target && output.chlindex == record.output)
                changed = output.windowMap.erase(record.sequence) != 0 || changed;
    }
    if (changed)
        engine->SetGlobals(globals);
}

void CAlarmDlg::ClearTvWallLinkage()
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return;
    AlarmGlobalList globals;
    engine->GetGlobals(globals);
    tagAlarmGlobal* tvWall = TvWallRecord(globals);
    if (tvWall == nullptr)
        return;
    const bool byIndex = alarmFilter >= 1 && alarmFilter <= 6;
    for (tagAlarmTv& output : tvWall->tvs)
        std::erase_if(output.windowMap, [&](const auto& placement) {
            return byIndex ? placement.second == alarmFilter : placement.second < 7;
        });
    engine->SetGlobals(globals);
}

void CAlarmDlg::ClearServerChannelLinkage(int serverId, const BYTE mask[32])
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr || mask == nullptr)
        return;
    AlarmGlobalList globals;
    engine->GetGlobals(globals);
    tagAlarmGlobal* tvWall = TvWallRecord(globals);
    if (tvWall == nullptr)
        return;
    for (tagAlarmTv& output : tvWall->tvs)
        if (output.devid == serverId && output.chlindex >= 0 && output.chlindex < 32 && mask[output.chlindex] == 1)
            output.windowMap.clear();
    engine->SetGlobals(globals);
}

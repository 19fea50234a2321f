// The alarm's linked cameras on the TV wall: a relation's own decoder windows, or otherwise the
// TV-wall outputs of VMS servers named in the global TV-wall record, over whose windows the
// cameras are spread. Every placement is remembered so that the confirmation takes it off again;
// the outputs' next window and window map live in the engine's copy of the global settings.
// Decoders want a second between two commands: the commands queue and go out on a timer, so the
// window stays responsive while four of them wait. The panes' videos also go to a VMS matrix as
// the task "sendtomatrix" the send-to-VMS dialog asks for.

#include "AlarmDlg.h"

#include "alarm/centre/AlarmCentreShared.h"
#include "alarm/centre/AlarmLinkageText.h"
#include "alarm/engine/AlarmEngine.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "model/DeviceKindCode.h"
#include "model/OrganizationCache.h"
#include "model/TNLVMSOperate.h"
#include "model/XMLMonitorScheme.h"
#include "tvwall/DecoderJson.h"
#include "video/VideoSurface.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kTvWallRecordType = -1;

// A copy of the engine's TV-wall placement record in `record`; null when there is none.
tagAlarmGlobal* TvWallRecord(CAlarmEngine* engine, tagAlarmGlobal& record)
{
    // The pointer leads to the caller's own record, so it is valid only as long as that is. Edits
    // through it reach the engine only with ReplaceGlobal.
    return engine != nullptr && engine->FindGlobal(kTvWallRecordType, record) ? &record : nullptr;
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

// The found flag is set last. A known device with an unknown channel comes back with its id and
// kind filled in but found still false, so callers must test the flag and not the fields.
PlacedCamera ResolveCamera(COrganizationCache* cache, const char* deviceId, int channel)
{
    PlacedCamera camera;
    CFLDevice* device = cache != nullptr ? cache->FindDevice(deviceId) : nullptr;
    if (device == nullptr)
        return camera;
    camera.deviceId = FieldText(device->deviceId);
    camera.channel = channel;
    camera.kind = DeviceKindNumber(std::string(FieldText(device->protocol)).c_str());
    // A camera's device id, read as a decimal number, is its channel id: "1234" gives 1234. Other
    // devices need the channel's own record for both the id and the title.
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

// The first decoder of the decoder department whose address is the target's, in dotted form.
CFLDevice* FindDecoderByAddress(COrganizationCache* cache, std::uint32_t address)
{
    if (cache == nullptr)
        return nullptr;
    // Sixteen characters hold the longest form: four numbers of three digits, three dots and the
    // terminator.
    char dotted[16];
    // The highest byte comes first: 0x01020304 prints as 1, 2, 3 and 4 with dots between.
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    std::map<int, std::string> decoders;
    cache->GetDecoderDevices(decoders);
    // The comparison is of text, so a decoder whose address is stored as a host name or with
    // leading zeros is not matched.
    for (const auto& [number, name] : decoders) {
        CFLDevice* decoder = cache->FindDevice(std::to_string(number).c_str());
        if (decoder != nullptr && FieldText(decoder->address) == dotted)
            return decoder;
    }
    return nullptr;
}

bool IsNvd(const CFLDevice& device)
{
    // The bound keeps the comparison inside the field even if it is filled to its end without a
    // terminator.
    return std::strncmp(device.deviceType, "NVD", sizeof device.deviceType) == 0;
}

// An empty result means the message could not be built. SendDecoderCommand answers empty text with
// -1 and sends nothing.
std::string ControlText(const char* user, const char* password, int command, const char* address, int port,
                        const char* kind, int window, int channel)
{
    std::vector<char> text(kVmsMessageSize, '\0');
    if (BuildVmsControlJson(user, password, command, address, port, kind, window, channel, text.data(), text.size()) <
        0)
        return {};
    return text.data();
}

// The text is copied with its terminator into a block of its own, which goes out attached to the
// record and is not freed here. If no memory is to be had, nothing is posted.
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

// Appends one record to out for each placement made. A relation with decoder targets of its own
// uses only those; otherwise the cameras are spread over the server outputs of the global record.
// Without a relation or linked cameras nothing happens.
void CAlarmDlg::RunTvWallLinkage(std::vector<TvWallLinkRecord>& out, int alarmKind, const char* sourceId, int channel,
                                 int sourceKind, const char* alarmText)
{
    CAlarmEngine* engine = host.AlarmEngine();
    COrganizationCache* cache = host.OrganizationCache();
    if (engine == nullptr || sourceId == nullptr)
        return;
    // This index is stored with each decoder placement in windowMap, where ClearTvWallLinkage
    // later picks by it. It also goes into the alarm id sent to the servers.
    const int i = LinkageHostIndex(alarmKind, sourceKind);
    tagAlarmRelate found;
    if (!FindLinkageRelate(*engine, sourceId, channel, sourceKind, LinkageTypeIndex(alarmKind), found) ||
        found.channels.empty())
        return;
    const tagAlarmRelate* relate = &found;
    tagAlarmGlobal placements;
    tagAlarmGlobal* tvWall = TvWallRecord(engine, placements);

    // Once the relation names targets, the global outputs are not tried, even if none of the
    // decoders is found.
    if (!relate->tvs.empty()) {
        for (const tagRelateTv& target : relate->tvs) {
            CFLDevice* decoder = FindDecoderByAddress(cache, target.devid);
            // Target windows count from 1, the decoder's from 0, and each linked camera takes the
            // next one: chlindex 3 with two cameras gives windows 2 and 3.
            int window = target.chlindex - 1;
            for (const tagRelateChannel& linked : relate->channels) {
                // The sequence is what ties together the placement's record, its queued command
                // and its windowMap entry, so each pair of target and camera gets a new one, used
                // or not.
                ++linkageCounter;
                CFLDevice* device =
                    cache != nullptr ? cache->FindDevice(std::string(FieldText(linked.devid)).c_str()) : nullptr;
                if (device != nullptr && decoder != nullptr) {
                    auto camera = std::make_shared<tagTvWallCamera>();
                    CopyFixedText(camera->kindCode, FieldText(device->protocol));
                    CopyFixedText(camera->address, FieldText(device->address));
                    camera->port = device->port;
                    CopyFixedText(camera->user, FieldText(device->userName));
                    CopyFixedText(camera->password, FieldText(device->password));
                    int result = 0;
                    // Only an NVD decoder is sent a command. For any other, result stays 0 and the
                    // placement is recorded all the same.
                    if (IsNvd(*decoder))
                        result =
                            SendDecoderCommand({std::string(FieldText(decoder->deviceId)),
                                                ControlText(camera->user, camera->password, 1, camera->address,
                                                            camera->port, camera->kindCode, window, linked.chlindex),
                                                linkageCounter});
                    // A command that was only queued also gives 0, so the record may exist before
                    // the command has gone. If it fails later, OnDecoderTimer uses the sequence to
                    // take the record and its map entry out again.
                    if (result >= 0) {
                        TvWallLinkRecord record;
                        record.sequence = linkageCounter;
                        record.target = target.devid;
                        record.output = window;
                        record.kind = 1;
                        record.camera = std::move(camera);
                        record.cameraChannel = linked.chlindex;
                        out.push_back(std::move(record));
                        // The output is matched by the target's own chlindex and not by the
                        // advancing window, so all cameras of one target are booked on the same
                        // output.
                        if (tvWall != nullptr)
                            for (tagAlarmTv& output : tvWall->tvs)
                                if (static_cast<std::uint32_t>(output.devid) == target.devid &&
                                    output.chlindex == target.chlindex) {
                                    output.windowMap[linkageCounter] = i;
                                    break;
                                }
                    }
                }
                // The window moves on even when the camera or decoder was not found, so the
                // cameras after it keep their places.
                ++window;
            }
        }
        if (tvWall != nullptr)
            engine->ReplaceGlobal(*tvWall);
        return;
    }
    if (tvWall == nullptr || tvWall->tvs.empty())
        return;

    ICorvex* corvex = host.Corvex();
    // An output qualifies when it has windows, its server is known and online by both states, the
    // rights block allows its channel and a matrix channel exists. The range test on chlindex has
    // to stand before the rights lookup that it indexes.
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
    host.LoginIdentity(server, user);
    const std::size_t cameraCount = relate->channels.size();
    std::size_t placed = 0;
    std::vector<tagAlarmTv>& outputs = tvWall->tvs;
    // Each round picks one output, gives it as many cameras as it has room for and sends it one
    // message. At least one camera is used up per round, so the loop ends. Six cameras on two
    // fresh outputs of four windows go to windows 0 to 3 of the first and 0 to 1 of the second.
    while (placed < cameraCount) {
        std::vector<std::size_t> candidates;
        for (std::size_t n = 0; n < outputs.size(); ++n)
            if (eligible(outputs[n]))
                candidates.push_back(n);
        // With no usable output the cameras still left are not placed. What earlier rounds did
        // stands.
        if (candidates.empty())
            break;
        auto isFull = [&](std::size_t n) { return outputs[n].nextWindow >= outputs[n].wndnum; };
        const int left = static_cast<int>(cameraCount - placed);
        std::size_t chosen = outputs.size();
        int start = 0, count = 0;
        // First choice is an output with windows left and no placement in its map. It is filled on
        // from nextWindow.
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
            // Gives the first candidate that fits, or outputs.size() for none, the same mark that
            // chosen starts with.
            auto first = [&](auto predicate) {
                for (std::size_t n : candidates)
                    if (predicate(n))
                        return n;
                return outputs.size();
            };
            // The order of preference goes on: a full output without placements, then one with
            // windows left, and last the first candidate, which means that all are full and hold
            // placements.
            chosen = first([&](std::size_t n) { return isFull(n) && outputs[n].windowMap.empty(); });
            if (chosen == outputs.size())
                chosen = first([&](std::size_t n) { return !isFull(n); });
            if (chosen == outputs.size())
                chosen = candidates.front();
            const bool allFull = std::all_of(candidates.begin(), candidates.end(), isFull);
            tagAlarmTv& output = outputs[chosen];
            // Here the output starts again from window 0, over what it showed before. Otherwise it
            // goes on at its next window.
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
            // The outputs before the chosen one count as full and those after it as fresh, so the
            // turn moves forward. With two full outputs of four and no placements, six cameras put
            // four on the first, the second is reset to 0, and the next round gives it the other
            // two.
            for (std::size_t n = 0; n < outputs.size(); ++n)
                if (n < chosen)
                    outputs[n].nextWindow = outputs[n].wndnum;
                else if (n > chosen)
                    outputs[n].nextWindow = 0;
        }
        const tagAlarmTv& output = outputs[chosen];
        // Here one sequence covers a whole message with all its cameras, unlike the decoder path,
        // which takes one per camera.
        ++linkageCounter;
        CTNLVMSOperate message;
        message.windowNum = output.wndnum;
        message.sendType = 0;
        message.alarm = 2;
        if (output.chlindex >= 0 && output.chlindex < 64)
            message.channelFlags[output.chlindex] = 1;
        // The parts are user, linkage index, sequence and alarm text, joined by bars, as in
        // "operator|2|17|Door open". The text stands last, so a bar inside it does not shift the
        // other parts.
        const std::string alarmId = user + "|" + std::to_string(i) + "|" + std::to_string(linkageCounter) + "|" +
                                    (alarmText != nullptr ? alarmText : "");
        CopyFixedText(message.alarmId, alarmId);
        // The windows made are capped at kMaxWindows although windowNum above carries the output's
        // real count. The loop below therefore tests each window before using it.
        message.SetWindowNum(std::min(output.wndnum, CTNLVMSOperate::kMaxWindows));
        // The camera index advances before any test, so a camera that cannot be resolved leaves
        // its window blank and is not tried again. Moving it on only after success could keep the
        // outer loop from ending.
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
        // For kind 2 the output field holds the server's channel index, while for kind 1 it holds
        // the decoder window counted from 0.
        TvWallLinkRecord record;
        record.sequence = linkageCounter;
        record.target = static_cast<std::uint32_t>(output.devid);
        record.output = output.chlindex;
        record.kind = 2;
        out.push_back(record);
    }
    // This keeps the nextWindow positions, so the next alarm goes on where this one stopped.
    engine->ReplaceGlobal(*tvWall);
}

void CAlarmDlg::EndTvWallLinkage(std::vector<TvWallLinkRecord> records)
{
    CAlarmEngine* engine = host.AlarmEngine();
    COrganizationCache* cache = host.OrganizationCache();
    tagAlarmGlobal placements;
    tagAlarmGlobal* tvWall = TvWallRecord(engine, placements);
    // In the loop the erase stands to the left of the "or", so it runs for each matching output
    // even after changed has become true.
    bool changed = false;
    for (TvWallLinkRecord& record : records) {
        // Only kind 1 placements have a decoder to stop and a sequence in windowMap.
        if (record.kind != 1)
            continue;
        if (CFLDevice* decoder = FindDecoderByAddress(cache, record.target); decoder != nullptr && IsNvd(*decoder)) {
            const std::string address(FieldText(decoder->address));
            // Command 7 goes to the very window the record names. Sequence 0 tells OnDecoderTimer
            // that no placement hangs on it, so a late failure drops nothing.
            SendDecoderCommand({std::string(FieldText(decoder->deviceId)),
                                ControlText(std::string(FieldText(decoder->userName)).c_str(),
                                            std::string(FieldText(decoder->password)).c_str(), 7, address.c_str(),
                                            decoder->port, "vl", record.output, 0),
                                0});
        }
        // The camera record goes whether the stop was taken or not.
        record.camera.reset();
        // The placement is known by its sequence, whichever window of the target it took.
        if (tvWall != nullptr)
            for (tagAlarmTv& output : tvWall->tvs)
                if (static_cast<std::uint32_t>(output.devid) == record.target)
                    changed = output.windowMap.erase(record.sequence) != 0 || changed;
    }
    // The record is written back only if an entry was really removed.
    if (changed && engine != nullptr)
        engine->ReplaceGlobal(*tvWall);
}

// Sends command 7 to each NVD decoder in the organization and then removes the placements that the
// alarm filter covers. The commands are spaced by SendDecoderCommand, so with several decoders
// they are still going out after this returns.
void CAlarmDlg::ClearTvWallLinkage()
{
    if (COrganizationCache* cache = host.OrganizationCache()) {
        std::map<int, std::string> decoders;
        cache->GetDecoderDevices(decoders);
        for (const auto& [number, name] : decoders) {
            CFLDevice* decoder = cache->FindDevice(std::to_string(number).c_str());
            if (decoder == nullptr || !IsNvd(*decoder))
                continue;
            const std::string address(FieldText(decoder->address));
            SendDecoderCommand({std::string(FieldText(decoder->deviceId)),
                                ControlText(std::string(FieldText(decoder->userName)).c_str(),
                                            std::string(FieldText(decoder->password)).c_str(), 7, address.c_str(),
                                            decoder->port, std::string(FieldText(decoder->protocol)).c_str(), 0, 0),
                                0});
        }
    }
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr)
        return;
    tagAlarmGlobal placements;
    tagAlarmGlobal* tvWall = TvWallRecord(engine, placements);
    if (tvWall == nullptr)
        return;
    // A filter from 1 to 6 removes the placements of that index, any other filter those below 7.
    // With indices 2, 5 and 7 in the map, filter 5 removes the 5, while filter 0 removes 2 and 5
    // and leaves 7.
    const bool byIndex = alarmFilter >= 1 && alarmFilter <= 6;
    for (tagAlarmTv& output : tvWall->tvs)
        std::erase_if(output.windowMap, [&](const auto& placement) {
            return byIndex ? placement.second == alarmFilter : placement.second < 7;
        });
    engine->ReplaceGlobal(*tvWall);
}

// The mask has one byte per channel, not one bit, and must be 32 bytes long; only the value 1
// selects. A selected output loses its whole window map. Nothing is sent to a decoder or server
// here.
void CAlarmDlg::ClearServerChannelLinkage(int serverId, const BYTE mask[32])
{
    CAlarmEngine* engine = host.AlarmEngine();
    if (engine == nullptr || mask == nullptr)
        return;
    tagAlarmGlobal placements;
    tagAlarmGlobal* tvWall = TvWallRecord(engine, placements);
    if (tvWall == nullptr)
        return;
    for (tagAlarmTv& output : tvWall->tvs)
        if (output.devid == serverId && output.chlindex >= 0 && output.chlindex < 32 && mask[output.chlindex] == 1)
            output.windowMap.clear();
    engine->ReplaceGlobal(*tvWall);
}

// The first command goes at once and starts a rest of a second; those that come during the rest
// are queued in order. Four in a row go out at about 0, 1, 2 and 3 seconds. Returns 0 for a queued
// command, -1 when there is no interface or no text, otherwise the send's own result.
int CAlarmDlg::SendDecoderCommand(tagDecoderCommand command)
{
    // Without a window there is no timer to wait on: the command goes at once.
    if (decoderResting && GetSafeHwnd() != nullptr) {
        decoderQueue.push_back(std::move(command));
        return 0;
    }
    ICorvex* corvex = host.Corvex();
    const int result = corvex != nullptr && !command.text.empty()
                           ? corvex->SendDecoderText(command.decoderId.c_str(), command.text.c_str())
                           : -1;
    // The rest begins whether or not the send succeeded.
    if (GetSafeHwnd() != nullptr) {
        decoderResting = true;
        SetTimer(kDecoderTimer, 1000, nullptr);
    }
    return result;
}

void CAlarmDlg::OnDecoderTimer()
{
    // This has to be cleared before the send below, or SendDecoderCommand would put the command
    // back at the end of the queue.
    decoderResting = false;
    // The timer stops only on a tick that finds the queue empty, so a full rest also follows the
    // last command.
    if (decoderQueue.empty()) {
        KillTimer(kDecoderTimer);
        return;
    }
    tagDecoderCommand command = std::move(decoderQueue.front());
    decoderQueue.pop_front();
    // The sequence is read before the command is moved away, since the failure case still needs
    // it.
    const std::int32_t sequence = command.sequence;
    if (SendDecoderCommand(std::move(command)) < 0 && sequence != 0)
        DropDecoderPlacement(sequence);
}

// Undoes a placement that was recorded when its command was queued but then failed. The preview
// and all alarms are searched, because the sequence does not tell which of them owns the record.
void CAlarmDlg::DropDecoderPlacement(std::int32_t sequence)
{
    auto drop = [sequence](std::vector<TvWallLinkRecord>& records) {
        return std::erase_if(records, [sequence](const TvWallLinkRecord& record) {
                   return record.kind == 1 && record.sequence == sequence;
               }) != 0;
    };
    bool found = drop(previewAlarm.tvwnds);
    // The call to drop stands first, so each alarm's list is cleaned even after a match was found.
    for (auto& [key, entry] : alarms)
        found = drop(entry.tvwnds) || found;
    CAlarmEngine* engine = host.AlarmEngine();
    // If no list holds the record any more, the placement has already been ended and the engine's
    // map is left alone.
    if (!found || engine == nullptr)
        return;
    tagAlarmGlobal placements;
    tagAlarmGlobal* tvWall = TvWallRecord(engine, placements);
    if (tvWall == nullptr)
        return;
    bool changed = false;
    for (tagAlarmTv& output : tvWall->tvs)
        changed = output.windowMap.erase(sequence) != 0 || changed;
    if (changed)
        engine->ReplaceGlobal(*tvWall);
}

// A pane counts as visible when its window is more than one pixel wide, so a pane shrunk to
// nothing is passed over. The result is -1 when none qualifies.
int CAlarmDlg::FirstVisiblePane()
{
    for (long pane = 0; pane < 4; ++pane) {
        const long window = panelux::GridPaneWindow(videoGrid, pane);
        RECT client{};
        if (window != 0 && ::GetClientRect(WindowFromId(static_cast<std::int32_t>(window)), &client) &&
            client.right - client.left > 1)
            return static_cast<int>(pane);
    }
    return -1;
}

// Mode 1 packs the active streams together, mode 0 sends the current pane and any other mode the
// panes from the first visible one. Returns 0 when no task could be set up, -1 when the task
// carries no stream and 1 otherwise.
int CAlarmDlg::FillSendToMatrix(XMLMonitorScheme& scheme, int mode, COrganizationCache& cache, int keepPosition)
{
    auto paneWindow = [this](long pane) { return static_cast<int>(panelux::GridPaneWindow(videoGrid, pane)); };
    // One stream into a window by the channel rule; false when its camera is not known.
    auto addStream = [&cache](XMLWindow& window, const LogicStreamInfo& stream) {
        const PlacedCamera camera =
            ResolveCamera(&cache, std::string(FieldText(stream.deviceId)).c_str(), stream.channel);
        if (!camera.found)
            return false;
        XMLChannel* entry = window.AddChannel(camera.channelId, 0, 10, static_cast<std::uint32_t>(-1), camera.kind);
        if (entry == nullptr)
            return false;
        CopyFixedText(entry->deviceId, sizeof entry->deviceId, camera.deviceId.c_str());
        entry->no = camera.channel;
        return true;
    };

    // Panes without a stream leave no gap here: streams in panes 0 and 2 go to windows 0 and 1.
    if (mode == 1) {
        std::vector<LogicStreamInfo> streams;
        for (long pane = 0; pane < 4; ++pane) {
            LogicStreamInfo stream{};
            if (cache.GetWindowActiveStream(paneWindow(pane), &stream) == 0)
                streams.push_back(stream);
        }
        // With no stream at all the task still gets blank windows, one for an enlarged pane and
        // four otherwise, and the result is -1.
        const int count = !streams.empty() ? static_cast<int>(streams.size()) : paneEnlarged != 0 ? 1 : 4;
        XMLTask* task = scheme.AddTask("sendtomatrix", count);
        if (task == nullptr || task->SetWindowCount(std::min(count, XML_MAX_WINDOWS)) != 0)
            return 0;
        for (std::size_t w = 0; w < streams.size() && w < static_cast<std::size_t>(XML_MAX_WINDOWS); ++w)
            if (task->windows[w] != nullptr)
                addStream(*task->windows[w], streams[w]);
        return streams.empty() ? -1 : 1;
    }

    int first = FirstVisiblePane();
    int offset = 0;
    // The offset is the current pane's distance from the first visible one. It becomes the window
    // the pane is sent to when its position is kept.
    if (mode == 0) {
        const long current = panelux::GridCurrentPane(videoGrid);
        offset = static_cast<int>(current) - first;
        first = static_cast<int>(current);
    }
    if (first < 0)
        return 0;
    int count = 4;
    // With pane 0 the first visible and pane 2 current, keepPosition 1 gives offset 2 and three
    // windows, the first two blank. Any other keepPosition gives a single window holding pane 2.
    // An enlarged pane is sent alone in either case.
    if (paneEnlarged != 0 || (mode == 0 && keepPosition != 1)) {
        count = 1;
        offset = 0;
    } else if (mode == 0) {
        count = offset + 1;
    }
    // A negative offset means that the current pane lies before the first visible one, so it has
    // no window to go to.
    if (offset < 0)
        return 0;
    XMLTask* task = scheme.AddTask("sendtomatrix", count);
    if (task == nullptr || task->SetWindowCount(std::min(count, XML_MAX_WINDOWS)) != 0)
        return 0;
    int added = 0;
    // Window w shows pane first - offset + w. In the example above first and offset are both 2, so
    // window 2 gets pane 2, and the loop starts there, leaving the earlier windows blank.
    for (int w = offset; w < count && w < XML_MAX_WINDOWS; ++w) {
        LogicStreamInfo stream{};
        if (task->windows[w] != nullptr && cache.GetWindowActiveStream(paneWindow(first - offset + w), &stream) == 0 &&
            addStream(*task->windows[w], stream))
            ++added;
    }
    return added > 0 ? 1 : -1;
}

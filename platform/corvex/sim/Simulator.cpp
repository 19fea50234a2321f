/*
 * Plays a whole site behind a command and event interface. PostCommand copies a record and posts
 * it to the loop, where HandleCommand picks the handler by code; handlers change the shared state
 * under lock, gather events and log texts, and hand them to Deliver once the lock is released. A
 * login builds the session's objects, Connect then reports them on line, and ScheduleBehaviours
 * starts their repeating drops and alarms. Login and shut-down raise the session number, by which
 * delayed tasks of an earlier session know to stop. CopyOrganization turns what the user may see
 * into a tree of nodes.
 */
#include "Simulator.h"
#include "setvane/DecoderLayout.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "OperationLog.h"
#include "model/FLAlarmHost.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/FLServer.h"
#include "model/FLiDms.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {

// Declared outside the unnamed namespace below, so that it refers to the corvex function of that
// name and not to one private to these sources.
void EmitLogText(const std::string& text);

namespace {

// How long the shut-down waits for the work posted before it: a loop that is stuck must not hold
// the program's exit.
constexpr DWORD kShutdownFlushMs = 2000;

void SetDeviceText(LogicCommand& event, const std::string& id)
{
    CopyFixedText(event.deviceId, sizeof event.deviceId, id.c_str());
}

// Makes keys such as "Device 12" in the caller's string, whose storage is reused.
// BuildSessionLocked also passes the keys to ReadSiteBehaviour as section names, so a change of
// format changes which sections are looked for.
void PutKey(std::string& key, std::string_view kind, std::string_view id)
{
    key.assign(kind);
    key += ' ';
    key += id;
}

std::string Key(const std::string& kind, const std::string& id)
{
    std::string key;
    PutKey(key, kind, id);
    return key;
}

// Whatever is not one of the three named kinds is reported as 413; of the kinds BuildSessionLocked
// creates, that is IDms. A new kind needs a line here or it will be announced as one.
int StateEventCode(const std::string& kind)
{
    if (kind == "Device")
        return 403;
    if (kind == "Server")
        return 404;
    if (kind == "AlarmHost")
        return 405;
    return 413;
}

// What a device grant gives, without the grant's texts: a large site's copy keeps one for each
// of its devices.
struct DeviceGrant {
    bool live = false;
    bool playback = false;
    bool talk = false;
    bool alarms = false;
};

// The values are matched by position, so their order must follow the members of DeviceGrant.
DeviceGrant GivenBy(const setvane::Grant& grant) { return {grant.live, grant.playback, grant.talk, grant.alarms}; }

// The blocks are indexed by the channel's or input's own number, not by its place in the list.
// Flags 0 and 4 and block 3 are set whatever the grant says; the rest follows live, playback, talk
// and alarms.
void FillRights(CFLRights& rights, const DeviceGrant& grant, const setvane::DeviceInfo& device)
{
    rights.flags[0] = 1;
    rights.flags[2] = grant.live ? 1 : 0;
    rights.flags[4] = 1;
    rights.flags[5] = grant.playback ? 1 : 0;
    rights.flags[10] = grant.talk ? 1 : 0;
    for (const setvane::ChannelInfo& c : device.channels) {
        rights.blocks[0][c.number] = grant.live ? 1 : 0;
        rights.blocks[1][c.number] = grant.playback ? 1 : 0;
        rights.blocks[3][c.number] = 1;
    }
    for (const setvane::NamedNumber& a : device.alarmInputs)
        rights.blocks[4][a.number] = grant.alarms ? 1 : 0;
}

// One numbered, named alarm input or output under its node; a number already taken frees it.
template <class Child, class Add>
void AddNamedChild(const setvane::NamedNumber& item, Add add)
{
    auto* child = new Child();
    child->number = item.number;
    CopyFixedText(child->name, sizeof child->name, item.name.c_str());
    if (add(item.number, child) < 0)
        delete child;
}

// Reads nothing but its two arguments and writes nothing but the new node, which is why
// MakeDeviceNodes can run it on two threads at once. The node belongs to the caller until it is
// placed in a department.
CFLDevice* MakeDeviceNode(const setvane::DeviceInfo& d, const DeviceGrant& grant)
{
    auto* node = new CFLDevice();
    CopyFixedText(node->deviceId, sizeof node->deviceId, std::to_string(d.number).c_str());
    CopyFixedText(node->deviceType, sizeof node->deviceType, d.deviceType.c_str());
    CopyFixedText(node->name, sizeof node->name, d.name.c_str());
    CopyFixedText(node->description, sizeof node->description, d.description.c_str());
    node->outputCount = d.outputCount;
    CopyFixedText(node->protocol, sizeof node->protocol, d.protocol.c_str());
    CopyFixedText(node->model, sizeof node->model, d.model.c_str());
    CopyFixedText(node->address, sizeof node->address, d.address.c_str());
    node->port = d.port;
    CopyFixedText(node->userName, sizeof node->userName, d.userName.c_str());
    CopyFixedText(node->password, sizeof node->password, d.password.c_str());
    FillRights(node->rights, grant, d);
    node->ReserveChildren(d.channels.size(), d.alarmInputs.size());
    for (const setvane::ChannelInfo& c : d.channels) {
        auto* channel = new CFLChannel();
        channel->number = c.number;
        channel->channelId = c.channelId;
        CopyFixedText(channel->name, sizeof channel->name, c.name.c_str());
        CopyFixedText(channel->channelType, sizeof channel->channelType, c.channelType.c_str());
        // A negative answer means that the node did not take the channel, so it still belongs to
        // this function and is freed here.
        if (node->AddChannel(c.number, channel) < 0)
            delete channel;
    }
    for (const setvane::NamedNumber& a : d.alarmInputs)
        AddNamedChild<CFLAlarm>(a, [&](int key, CFLAlarm* child) { return node->AddAlarm(key, child); });
    for (const setvane::NamedNumber& o : d.alarmOutputs)
        AddNamedChild<CFLAlarmOut>(o, [&](int key, CFLAlarmOut* child) { return node->AddAlarmOut(key, child); });
    return node;
}

// A device to be placed in its department, and its node once made.
struct DeviceToPlace {
    // Points into the site data, which CopyOrganization keeps alive through its shared pointer
    // while the nodes are made.
    const setvane::DeviceInfo* device;
    DeviceGrant grant;
    CFLDepartment* department;
    CFLDevice* node = nullptr;
};

// Below this many devices a second thread costs more than the half it takes over.
constexpr std::size_t kDevicesMadeApart = 2048;

// Makes each device's node, a large site's in two halves on this thread and one beside it: the
// main window waits for the copy after the login, a hundred thousand nodes at 10,000 devices, and
// the other cores have nothing to do meanwhile. Each node is made whole on one thread, and placed
// later by the caller, in the site's order. When one cannot be made, none is kept.
void MakeDeviceNodes(std::vector<DeviceToPlace>& devices)
{
    // The two calls get ranges that do not overlap, and the vector keeps its size meanwhile, so
    // the threads write different elements and need no lock.
    const auto make = [&devices](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            devices[i].node = MakeDeviceNode(*devices[i].device, devices[i].grant);
    };
    // With 2047 devices half is 2047 and no thread is started; with 5000 this thread makes 0 to
    // 2499 and the other 2500 to 4999.
    std::size_t half = devices.size() >= kDevicesMadeApart ? devices.size() / 2 : devices.size();
    std::exception_ptr failedHere;
    std::exception_ptr failedBeside;
    {
        // The jthread joins when this block ends, also when the work here fails. That makes the
        // block the point after which both failures and the nodes of both halves can be read.
        std::jthread beside;
        if (half < devices.size()) {
            try {
                beside = std::jthread([&] {
                    try {
                        make(half, devices.size());
                    } catch (...) {
                        // An exception that left the thread's function would end the program, so
                        // it is kept here and thrown again on the calling thread.
                        failedBeside = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                half = devices.size();  // no thread to be had: all are made here
            }
        }
        try {
            make(0, half);
        } catch (...) {
            failedHere = std::current_exception();
        }
    }
    // The nodes already made have no owner yet and are freed before the failure is passed on;
    // devices not reached hold null, which delete ignores. When both halves failed, the failure of
    // this thread is the one thrown.
    if (failedHere || failedBeside) {
        for (DeviceToPlace& device : devices)
            delete std::exchange(device.node, nullptr);
        std::rethrow_exception(failedHere ? failedHere : failedBeside);
    }
}

// Whether a server grant lets the user use an output: every output unless the grant lists them.
bool OutputGranted(const setvane::Grant& grant, int output)
{
    if (grant.outputs.empty())
        return true;
    std::size_t start = 0;
    while (start <= grant.outputs.size()) {
        // Parts are compared whole: in "1,12" output 12 is found and output 2 is not. After the
        // last comma find gives npos, which min turns into the text's length; start then passes
        // that length and the loop ends.
        const std::size_t end = std::min(grant.outputs.find(',', start), grant.outputs.size());
        if (grant.outputs.substr(start, end - start) == std::to_string(output))
            return true;
        start = end + 1;
    }
    return false;
}

// The grant decides block 5 for each channel number, through OutputGranted. Channels are added to
// the node whether granted or not.
CFLServer* MakeServerNode(const setvane::ServerInfo& s, const setvane::Grant& grant)
{
    auto* node = new CFLServer();
    CopyFixedText(node->serverId, sizeof node->serverId, s.id.c_str());
    CopyFixedText(node->name, sizeof node->name, s.name.c_str());
    CopyFixedText(node->serverType, sizeof node->serverType, s.serverType.c_str());
    CopyFixedText(node->extraText, sizeof node->extraText, s.address.c_str());
    node->rights.flags[9] = 1;
    for (const setvane::ChannelInfo& c : s.channels) {
        node->rights.blocks[5][c.number] = OutputGranted(grant, c.number) ? 1 : 0;
        auto* channel = new CFLChannel();
        channel->number = c.number;
        channel->channelId = c.channelId;
        CopyFixedText(channel->name, sizeof channel->name, c.name.c_str());
        if (node->AddChannel(c.number, channel) < 0)
            delete channel;
    }
    return node;
}

// Takes no grant: BuildSessionLocked has already left out the hosts the user has none for, and a
// host that is shown has its zones set in all the blocks.
CFLAlarmHost* MakeHostNode(const setvane::AlarmHostInfo& h)
{
    auto* node = new CFLAlarmHost();
    CopyFixedText(node->hostId, sizeof node->hostId, h.id.c_str());
    CopyFixedText(node->name, sizeof node->name, h.name.c_str());
    node->rights.flags[0] = 1;
    for (const setvane::ChannelInfo& z : h.zones) {
        for (auto& block : node->rights.blocks)
            block[z.number] = 1;
        auto* zone = new CFLHostChannel();
        zone->number = z.number;
        zone->channelId = z.channelId;
        CopyFixedText(zone->name, sizeof zone->name, z.name.c_str());
        if (node->AddChannel(z.number, zone) < 0)
            delete zone;
    }
    for (const setvane::NamedNumber& o : h.outputs)
        AddNamedChild<CFLAlarmOut>(o, [&](int key, CFLAlarmOut* child) { return node->AddAlarmOut(key, child); });
    return node;
}

// As with alarm hosts, the grant was settled when the session was built, so the channels shown are
// set in all the blocks.
CFLiDms* MakeIdmsNode(const setvane::IdmsInfo& n)
{
    auto* node = new CFLiDms();
    CopyFixedText(node->idmsId, sizeof node->idmsId, n.id.c_str());
    CopyFixedText(node->name, sizeof node->name, n.name.c_str());
    CopyFixedText(node->idmsType, sizeof node->idmsType, n.idmsType.c_str());
    node->rights.flag = 1;
    for (const setvane::IdmsChannelInfo& c : n.channels) {
        for (auto& block : node->rightBlocks)
            block[c.number] = 1;
        auto* channel = new CFLiDmsChannel();
        channel->number = c.number;
        CopyFixedText(channel->name, sizeof channel->name, c.name.c_str());
        CopyFixedText(channel->channelIdText, sizeof channel->channelIdText, c.idText.c_str());
        channel->linkedChannelId = c.linkedChannelId;
        if (node->AddChannel(c.number, channel) < 0)
            delete channel;
    }
    return node;
}

// Ends playbacks taken out of the simulator (outside its lock: their threads are joined) and gives
// their windows and zoom windows back their idle look.
void EndPlaybacks(std::map<std::int32_t, std::unique_ptr<PlaybackStream>>& played)
{
    // The window numbers are gathered before the streams are destroyed, and the windows cleared
    // after it; a stream still running could draw over a window cleared earlier.
    std::vector<std::int32_t> windows;
    for (auto& [window, stream] : played) {
        windows.push_back(window);
        if (std::int32_t zoom = stream->ClearZoom())
            windows.push_back(zoom);
    }
    played.clear();
    for (std::int32_t window : windows)
        ClearVideoFrame(WindowFromId(window));
}

}  // namespace

CorvexSimulator::CorvexSimulator()
{
    // The listener is registered under this and captures it, so it must be taken away before the
    // object goes, as the destructor does.
    setvane::SetDecoderLayoutListener(
        this, [this](const std::string& decoderId, int windows) { decoderSite.SetWindowCount(decoderId, windows); });
}

CorvexSimulator::~CorvexSimulator()
{
    // Comes before Shutdown, so that no layout change reaches decoderSite while the rest is being
    // taken down.
    setvane::SetDecoderLayoutListener(this, nullptr);
    Shutdown();
}

// Function and user are set together under the lock and read together by Deliver, so they never
// get mixed up. A delivery that has already copied the old pair may still call the old function
// after this returns. Null turns the events off.
int CorvexSimulator::SetEventCallback(CorvexEventCallbackFunc function, void* user)
{
    std::lock_guard<std::mutex> guard(lock);
    callback = function;
    callbackUser = user;
    return 0;
}

void CorvexSimulator::Shutdown()
{
    // What the program posted before it let go is carried out, as a library sends what it was
    // given before it disconnects: the operation log's last entries (the logout, a login just
    // before a quick exit) are among them.
    loop.Flush(kShutdownFlushMs);
    std::vector<std::unique_ptr<SimStream>> gone;
    std::map<std::int32_t, std::unique_ptr<PlaybackStream>> played;
    decltype(localRecordings) localGone;
    std::unique_ptr<SiteTalk> talkGone;
    {
        // Setting shutDown makes PostCommand refuse new records, and the raised session number
        // makes waiting drops and alarms return without effect. The streams are merely swapped out
        // here and ended below without the lock, since ending them can mean waiting for their
        // threads.
        std::lock_guard<std::mutex> guard(lock);
        shutDown = true;
        loggedIn = false;
        ++session;
        gone.swap(streams);
        played.swap(playbacks);
        localGone.swap(localRecordings);
        talkGone.swap(talk);
    }
    EndPlaybacks(played);
    localGone.clear();
    talkGone.reset();
    loop.Stop();
    for (const auto& stream : gone)
        ClearVideoFrame(WindowFromId(stream->windowId));
}

// Call it without the lock held: it takes the lock itself to copy the callback, and std::mutex
// cannot be taken twice by one thread. The receiver is called with the lock released, so it may
// post commands from inside the callback. Log texts go out after the events, and also when no
// callback is set.
void CorvexSimulator::Deliver(const Events& events, const std::vector<std::string>& logTexts)
{
    CorvexEventCallbackFunc function;
    void* user;
    {
        std::lock_guard<std::mutex> guard(lock);
        function = callback;
        user = callbackUser;
    }
    if (function != nullptr) {
        for (const LogicCommand& event : events) {
            LogicCommand copy = event;  // the receiver may scribble on its record
            function(&copy, user);
        }
    }
    for (const std::string& text : logTexts)
        EmitLogText(text);
}

// Returns 0 when the record is accepted, -1 when it is null or the simulator has shut down.
// Acceptance says nothing of the outcome: the work is done later on the loop, and answers come as
// events.
int CorvexSimulator::PostCommand(const LogicCommand* record)
{
    if (record == nullptr)
        return -1;
    LogicCommand copy = *record;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (shutDown)
            return -1;
        // Set before the login is posted, so IsOperationBlocked answers 1 from this call, through
        // the login's delay, until HandleLogin clears it.
        if (copy.code == LOGIC_CMD_LOGIN)
            loginPending = true;
    }
    std::uint32_t delay = 0;
    // The delay is given to the loop and not waited for here, so the caller is not held up. The
    // lock is for adminFolder.
    if (copy.code == LOGIC_CMD_LOGIN) {
        std::lock_guard<std::mutex> guard(lock);
        // The delay of the site file in the admin folder the login is about to read.
        delay = static_cast<std::uint32_t>(
            ReadSiteBehaviour(adminFolder + "/" + kSimulatorIniName, {}).loginDelayMs);
    }
    if (copy.code == LOGIC_CMD_START_ZOOM || copy.code == LOGIC_CMD_UPDATE_ZOOM) {
        // The rectangle is the sender's: it is read now, so the sender may free or reuse it as
        // soon as this returns.
        std::optional<ZoomRect> region;
        // When there is no block, region stays empty and HandleLiveZoom gets a null pointer.
        if (const void* block = PeekHeapPart(copy.part1)) {
            region.emplace();
            std::memcpy(&*region, block, sizeof(ZoomRect));
        }
        // The rectangle is captured by value, and the pointer passed on refers to the task's own
        // copy, which lives for the length of the call.
        loop.Post(0, [this, copy, region] { HandleLiveZoom(copy, region ? &*region : nullptr); });
        return 0;
    }
    loop.Post(delay, [this, copy] { HandleCommand(copy); });
    return 0;
}

// Runs as a task of the loop. A code with a case returns from it, so the operation log at the end
// sees codes without one; of these, any outside 1001 to 1041 is dropped without an answer.
void CorvexSimulator::HandleCommand(const LogicCommand& record)
{
    switch (record.code) {
    case LOGIC_CMD_LOGIN:
        HandleLogin(record);
        return;
    case LOGIC_CMD_OPEN_VIDEO:
        HandleOpen(record);
        return;
    case LOGIC_CMD_CLOSE_VIDEO:
        HandleClose(record);
        return;
    case LOGIC_CMD_START_LOCAL_RECORD:
        HandleStartLocalRecord(record);
        return;
    case LOGIC_CMD_STOP_LOCAL_RECORD:
        HandleStopLocalRecord(record);
        return;
    case LOGIC_CMD_START_PLAN_RECORD:
        HandleStartRecord(record);
        return;
    case LOGIC_CMD_STOP_PLAN_RECORD:
        HandleStopRecord(record);
        return;
    case LOGIC_CMD_STORAGE_FULL:
        // The program found a storage volume full; the site keeps no storage of its own to act on.
        ++storageFullNotices;
        return;
    case LOGIC_CMD_ADMIN_DEVICE_LOGIN:
        HandleAdminDeviceLogin(record);
        return;
    case LOGIC_CMD_QUERY_RECORDS:
        HandleSearchRecords(record);
        return;
    case LOGIC_CMD_START_DOWNLOAD:
        HandleStartDownload(record);
        return;
    case LOGIC_CMD_STOP_DOWNLOAD:
        HandleStopDownload(record);
        return;
    case LOGIC_CMD_START_PLAYBACK:
        HandlePlay(record);
        return;
    case LOGIC_CMD_PAUSE_PLAYBACK:
        HandlePause(record);
        return;
    case LOGIC_CMD_STOP_PLAYBACK:
        HandleStopPlay(record);
        return;
    case LOGIC_CMD_SEEK_PLAYBACK:
        HandleSeek(record);
        return;
    case LOGIC_CMD_START_CLIP_RECORD:
        HandleStartClip(record);
        return;
    case LOGIC_CMD_STOP_CLIP_RECORD:
        HandleStopClip(record);
        return;
    case LOGIC_CMD_RETARGET_PLAYBACK:
        HandleRetargetZoom(record);
        return;
    case LOGIC_CMD_ROOM_PLAYBACK:
        HandleZoom(record);
        return;
    case LOGIC_CMD_OPEN_SLICE:
        HandleOpenSlice(record);
        return;
    case LOGIC_CMD_END_SLICES:
        HandleEndSlices(record);
        return;
    case LOGIC_CMD_SHOW_SLICE_ZOOM:
        HandleSliceZoom(record, true);
        return;
    case LOGIC_CMD_HIDE_SLICE_ZOOM:
        HandleSliceZoom(record, false);
        return;
    case LOGIC_CMD_REBOOT_DEVICE:
        HandleReboot(record);
        return;
    case LOGIC_CMD_GET_DEVICE_TIME:
        HandleDeviceTime(record);
        return;
    case LOGIC_CMD_TIME_SYNC:
        HandleTimeSync(record);
        return;
    case LOGIC_CMD_SEND_TO_MATRIX:
        HandleSendToMatrix(record);
        return;
    case LOGIC_CMD_PTZ_MOVE:
    case LOGIC_CMD_PTZ_LENS:
    case LOGIC_CMD_PTZ_EXTENDED:
    case LOGIC_CMD_PTZ_PARAMETER:
    case LOGIC_CMD_SWITCH_OUTPUT:
        HandlePtz(record);
        return;
    case LOGIC_CMD_FACE_DETECT_START:
        HandleFaceDetectStart(record);
        return;
    case LOGIC_CMD_FACE_DETECT_STOP:
        HandleFaceDetectStop(record);
        return;
    case LOGIC_CMD_START_TALK:
        HandleStartTalk(record);
        return;
    case LOGIC_CMD_STOP_TALK:
        HandleStopTalk(record);
        return;
    case LOGIC_CMD_START_TALK_RECORD:
        HandleTalkRecord(record, true);
        return;
    case LOGIC_CMD_STOP_TALK_RECORD:
        HandleTalkRecord(record, false);
        return;
    case LOGIC_CMD_TALK_WITH_VIDEO:
    case LOGIC_CMD_TALK_NO_VIDEO: {
        // Whether the talk's picture is still shown: taken without an answer.
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(record.code);
        return;
    }
    case LOGIC_CMD_VMS_SEND:
    case LOGIC_CMD_VMS_TALK:
        HandleTunnelText(record);
        return;
    case LOGIC_CMD_MAP_DOWNLOAD:
        HandleMapDownload();
        return;
    case LOGIC_CMD_MAP_PICTURE:
        HandleMapPicture(record);
        return;
    case LOGIC_CMD_TVWALL_DATA:
        HandleTvWallData();
        return;
    case LOGIC_CMD_TVWALL_PICTURE:
        HandleTvWallPicture(record);
        return;
    case LOGIC_CMD_ALARM_CENTRE_LINKAGE:
    case LOGIC_CMD_ALARM_REPORT:
    case LOGIC_CMD_ALARM_VERIFY:
        HandleAlarmCentreMessage(record);
        return;
    case LOGIC_CMD_SOFTWARE_UPDATE:
        HandleSoftwareUpdate(record);
        return;
    case LOGIC_CMD_CHANGE_PASSWORD: {
        // The program has already changed the password in the site's platform store: the answer
        // only hands back that store's result. The passwords stay out of it.
        LogicCommand answer = MakeLogicCommand(LOGIC_CMD_CHANGE_PASSWORD);
        answer.value = record.value;
        Deliver({answer}, {});
        return;
    }
    default:
        break;
    }
    if (record.code >= 1001 && record.code <= 1041) {
        std::string user;
        {
            // The name is copied so that the text can be made without the lock, which Deliver
            // needs to take for itself.
            std::lock_guard<std::mutex> guard(lock);
            user = userName;
        }
        std::string text = OperationLogText(record, user, PlatformClock::NowUnixMs());
        if (!text.empty())
            Deliver({}, {text});
    }
}

// Loads the site from the admin folder at each call, so that changes made to it since the last
// login count. No folder or a failed load gives kResultConnectError before the user is looked at;
// an answer of CheckUser that has no case gives kResultBadUserId.
int CorvexSimulator::LoginResultLocked(const std::string& name, const std::string& password)
{
    if (adminFolder.empty() || store.Load(adminFolder) != setvane::STORE_OK)
        return kResultConnectError;
    switch (store.CheckUser(name, password)) {
    case setvane::USER_OK:
        return 0;
    case setvane::USER_NOT_FOUND:
        return kResultUserNotFound;
    case setvane::USER_BAD_PASSWORD:
        return kResultBadPassword;
    case setvane::USER_LOCKED:
        return kResultUserLocked;
    default:
        return kResultBadUserId;
    }
}

// Fills objects with what the user has a grant for, reads their behaviour and then indexes them.
// The caller holds the lock and has just loaded the store, as HandleLogin does through
// LoginResultLocked. With no such user the session has no objects.
void CorvexSimulator::BuildSessionLocked(const std::string& name)
{
    userName = name;
    user = store.FindUser(name);
    ptzChannels.clear();
    std::map<std::string, SiteObject> previous;
    // The old objects are set aside for their states. objectIndex holds pointers to them, so it is
    // emptied in the same step.
    previous.swap(objects);
    objectIndex.clear();
    // Objects of a kind come mostly in key order: each is placed after the last without a search.
    auto add = [&](const std::string& kind, const std::string& id) {
        // The hint affects cost alone: "Device 10" after "Device 9" is still put in its proper
        // place, and a key that is already there gives the existing object.
        SiteObject& object = objects.try_emplace(objects.end(), Key(kind, id))->second;
        object.kind = kind;
        object.id = id;
    };
    if (user != nullptr) {
        // A device needs three things to become an object: its number in deviceEntries, an entry
        // in the site and a grant of the user.
        for (const int number : deviceEntries) {
            const setvane::DeviceInfo* device = store.Site().FindDevice(number);
            if (device != nullptr && store.GrantOf(*user, "device", std::to_string(number)))
                add("Device", std::to_string(number));
        }
        for (const setvane::ServerInfo& s : store.Site().servers)
            if (store.GrantOf(*user, "server", s.id))
                add("Server", s.id);
        for (const setvane::AlarmHostInfo& h : store.Site().alarmHosts)
            if (store.GrantOf(*user, "host", h.id))
                add("AlarmHost", h.id);
        for (const setvane::IdmsInfo& n : store.Site().idms)
            if (store.GrantOf(*user, "idms", n.id))
                add("IDms", n.id);
    }
    std::vector<std::string> sections;
    sections.reserve(objects.size());
    for (const auto& [key, object] : objects)
        sections.push_back(key);
    behaviour = ReadSiteBehaviour(adminFolder + "/" + kSimulatorIniName, sections);
    for (auto& [key, object] : objects) {
        // Points into the behaviour member, so that member must not be replaced without setting
        // these pointers again.
        object.behaviour = &behaviour.Of(key);
        object.reachable = object.behaviour->online;
        object.clockOffsetSec = object.behaviour->clockOffsetSec;
        auto old = previous.find(key);
        // An object known before keeps its state, where a new one starts from its section.
        // HandleLogin empties objects before it calls this, so after a login they start from their
        // sections.
        if (old != previous.end()) {
            object.reachable = old->second.reachable;
            object.connected = old->second.connected;
            object.loggedIn = old->second.loggedIn;
            object.rebooting = old->second.rebooting;
            object.clockOffsetSec = old->second.clockOffsetSec;
        }
    }
    // Filled last, when objects has all its entries. The pointers hold because a std::map does not
    // move its elements when others are added.
    objectIndex.reserve(objects.size());
    for (auto& [key, object] : objects)
        objectIndex.emplace(key, &object);
}

void CorvexSimulator::HandleLogin(const LogicCommand& record)
{
    // User name, a zero byte, then the password, together inside the 768 bytes.
    std::string name = Text(record.secondText, sizeof record.secondText);
    std::string password;
    // For the name "admin" the password starts at offset 6. A name that fills the field leaves no
    // room, and the password stays empty.
    if (name.size() + 1 < sizeof record.secondText)
        password = Text(record.secondText + name.size() + 1, sizeof record.secondText - name.size() - 1);
    Events events;
    std::vector<std::unique_ptr<SimStream>> gone;
    std::map<std::int32_t, std::unique_ptr<PlaybackStream>> played;
    std::unique_ptr<SiteTalk> talkGone;
    std::uint64_t current = 0;
    int connectDelay = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Cleared before the answer goes out, so a receiver that calls IsOperationBlocked on
        // getting it is told 0.
        loginPending = false;
        int result = record.channel;  // the program's own check of the user comes first
        // A check that failed in the program is handed back as it came, and the store is not
        // loaded.
        if (result == 0)
            result = LoginResultLocked(name, password);
        LogicCommand answer = MakeLogicCommand(LOGIC_CMD_LOGIN);
        answer.value = result;
        events.push_back(answer);
        // After a refused login the streams, objects and session number stay as they were. After a
        // good one the old session's streams, playbacks and talk are moved out here and ended
        // below, without the lock.
        if (result == 0) {
            gone.swap(streams);
            played.swap(playbacks);
            objects.clear();
            objectIndex.clear();
            // The new session arms from scratch; the old one's alarms and recordings end with it.
            armed.clear();
            alarms.clear();
            recordings.clear();
            talkGone.swap(talk);
            BuildSessionLocked(name);
            loggedIn = true;
            // From here on, delayed tasks that carry the old number return at their first check.
            current = ++session;
            connectDelay = behaviour.connectDelayMs;
            // The platform announces its map document, then the organisation is ready.
            LogicCommand maps = MakeLogicCommand(LOGIC_CMD_ORGANIZATION_READY);
            maps.value = 1;
            maps.channel = 2;
            events.push_back(maps);
            LogicCommand ready = MakeLogicCommand(LOGIC_CMD_ORGANIZATION_READY);
            ready.value = 2;
            events.push_back(ready);
            events.push_back(MakeLogicCommand(LOGIC_CMD_DEVICE_LIST_CHANGED));
            // The VMS servers' walls are there to be asked for.
            events.push_back(MakeLogicCommand(LOGIC_CMD_TVWALL_CHANGED));
        }
    }
    // The old session's streams and playbacks have ended before the answer goes out, so whatever
    // the receiver opens on hearing it does not meet them.
    gone.clear();
    talkGone.reset();
    EndPlaybacks(played);
    Deliver(events, {});
    // current is still 0 after a refused login, and then nothing is connected.
    if (current != 0)
        loop.Post(static_cast<std::uint32_t>(connectDelay), [this, current] { Connect(current); });
}

void CorvexSimulator::Connect(std::uint64_t expected)
{
    // A site of ten thousand devices says each is on line at once: 18 MB of records if they were
    // gathered together. They go out a batch at a time, each object connected as its batch is made,
    // so its state and its record agree; the receiver's queue paces the batches.
    constexpr std::size_t kBatch = 256;
    Events events;
    events.reserve(kBatch);
    std::string after;
    for (bool first = true, more = true; more; first = false) {
        events.clear();
        {
            std::lock_guard<std::mutex> guard(lock);
            // The lock is free between batches, so a new login or a shut-down can come in there.
            // The rest is then left out, and no behaviours are scheduled for this session.
            if (expected != session)
                return;
            // An iterator kept across the unlocked part could point into a map emptied meanwhile.
            // The key of the last object done is kept instead, and upper_bound goes on with the
            // one after it.
            auto it = first ? objects.begin() : objects.upper_bound(after);
            for (; it != objects.end() && events.size() < kBatch; ++it) {
                it->second.connected = true;
                // An object that is not on line counts as connected but sends nothing, so a batch
                // can pass over more than 256 objects.
                if (it->second.Online())
                    AppendStateEventLocked(it->second, events);
            }
            more = it != objects.end();
            if (more)
                after = std::prev(it)->first;
        }
        Deliver(events, {});
    }
    ScheduleBehaviours(expected);
}

// Reads the state from the object, so callers set reachable and connected first. An IDms event has
// channel -1.
void CorvexSimulator::AppendStateEventLocked(const SiteObject& object, Events& events) const
{
    LogicCommand event = MakeLogicCommand(StateEventCode(object.kind));
    event.value = object.Online() ? 1 : 0;
    if (object.kind == "IDms")
        event.channel = -1;
    SetDeviceText(event, object.id);
    events.push_back(event);
}

void CorvexSimulator::ChangeOnlineLocked(SiteObject& object, bool online, Events& events,
                                         std::vector<std::string>& logs)
{
    bool wasOnline = object.Online();
    object.reachable = online;
    // Tells of real changes: a device already off line that is dropped again gives no event or
    // log. Before Connect has reached the object the new state is stored silently, and Connect
    // reports it from there.
    if (object.Online() == wasOnline || !object.connected)
        return;
    AppendStateEventLocked(object, events);
    std::int64_t now = PlatformClock::NowUnixMs();
    if (object.kind == "Device") {
        logs.push_back(LibraryLogText("DevStat_Change", 0, {{"DevId", object.id}, {"StatChange", online ? "1" : "0"}},
                                      now));
        // The device's streams break off and go on with it.
        SetStreamsPausedLocked(object.id, !online, events, logs);
    } else if (object.kind == "Server") {
        logs.push_back(LibraryLogText("VmsStat_Change", 0, {{"SevId", object.id}, {"StatChange", online ? "1" : "0"}},
                                      now));
    } else if (object.kind == "AlarmHost") {
        logs.push_back(LibraryLogText("HostStat_Change", 0,
                                      {{"DevId", object.id}, {"StatChange", online ? "1" : "0"}}, now));
    } else {
        logs.push_back(LibraryLogText(online ? "Dms_Con" : "Dms_Discon", 0, {{"DevId", object.id}}, now));
    }
}

// Pauses or resumes the device's streams, with one status event and one log text for each stream
// that changes. Value 1 says the picture broke off, 2 that it goes on; wide32 is 0 for the main
// stream and 1 otherwise.
void CorvexSimulator::SetStreamsPausedLocked(const std::string& deviceId, bool paused, Events& events,
                                             std::vector<std::string>& logs)
{
    std::int64_t now = PlatformClock::NowUnixMs();
    for (const auto& stream : streams) {
        // A stream already in the wanted state is passed over, so no break or return is reported
        // twice.
        if (stream->deviceId != deviceId || stream->worker->Paused() == paused)
            continue;
        stream->worker->SetPaused(paused);
        LogicCommand event = MakeLogicCommand(LOGIC_CMD_STREAM_STATUS);
        event.kind = stream->source;
        event.value = paused ? 1 : 2;
        event.channel = stream->channel;
        event.wide32 = stream->mainStream ? 0 : 1;
        event.wide40 = stream->windowId;
        SetDeviceText(event, deviceId);
        events.push_back(event);
        char window[16];
        std::snprintf(window, sizeof window, "%x", static_cast<unsigned>(stream->windowId));
        logs.push_back(LibraryLogText(paused ? "RealPlay_StreamBreak" : "RealPlay_StreamContinue", 0,
                                      {{"DevId", deviceId}, {"Chl", std::to_string(stream->channel)}, {"Wnd", window}},
                                      now));
    }
}

SiteObject* CorvexSimulator::FindObjectLocked(std::string_view kind, std::string_view id)
{
    // The key is put together in a buffer kept for it, which the lock guards: a look-up allocates
    // nothing once the buffer has grown to the site's longest key.
    PutKey(lookupKey, kind, id);
    auto it = objectIndex.find(lookupKey);
    return it == objectIndex.end() ? nullptr : it->second;
}

// Finds a device of the session, not just of the site: one the user has no grant for gives null
// even though the site has it. The id must be a number to its last character, so "12a" is refused.
const setvane::DeviceInfo* CorvexSimulator::FindDeviceLocked(const std::string& deviceId) const
{
    if (objectIndex.count(Key("Device", deviceId)) == 0)
        return nullptr;
    char* end = nullptr;
    long number = std::strtol(deviceId.c_str(), &end, 10);
    if (end == deviceId.c_str() || *end != '\0')
        return nullptr;
    return store.Site().FindDevice(static_cast<int>(number));
}

std::string CorvexSimulator::DeviceNameLocked(const std::string& deviceId) const
{
    const setvane::DeviceInfo* device = FindDeviceLocked(deviceId);
    // Without a device the id itself is the name, so messages still have something to show.
    return device != nullptr ? device->name : deviceId;
}

namespace {

// A schedule's period in milliseconds at the site's pace (a busy site runs its schedules faster).
std::uint32_t PacedMs(int seconds, int pace)
{
    // 60 seconds at pace 4 give 15000 ms, and a pace below 1 counts as 1. The product is 32 bits
    // wide, so it wraps for periods above 4294967 seconds, about 49 days.
    return static_cast<std::uint32_t>(seconds) * 1000u / static_cast<std::uint32_t>(std::max(pace, 1));
}

}  // namespace

void CorvexSimulator::ScheduleBehaviours(std::uint64_t expected)
{
    std::vector<std::pair<std::string, ObjectBehaviour>> lively;
    int pace = 1;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (expected != session || !behaviour.lively)
            return;
        pace = behaviour.pace;
        // Keys and behaviours are copied, so the tasks can be posted without the lock. The tasks
        // carry the key and not a pointer, because the objects may be rebuilt before they run.
        for (const auto& [key, object] : objects)
            lively.emplace_back(key, *object.behaviour);
    }
    for (const auto& [key, b] : lively) {
        // The first drop comes one full period after connecting.
        if (b.dropEverySec > 0)
            ScheduleDrop(expected, key, PacedMs(b.dropEverySec, pace));
        for (const bool second : {false, true}) {
            const AlarmSchedule& a = second ? b.second : b.alarm;
            // firstSec of 0 or more sets the first alarm, a negative one leaves it to everySec:
            // firstSec 10 at pace 2 gives the first after 5 seconds. With firstSec set and
            // everySec 0 there is a single burst.
            if (a.firstSec >= 0 || a.everySec > 0)
                ScheduleAlarm(expected, key, PacedMs(a.firstSec >= 0 ? a.firstSec : a.everySec, pace), second, a.burst);
        }
    }
}

// Two tasks that post each other in turn: the first takes the object off line, the second brings
// it back and plans the next drop. Pace shortens the time between drops but not the drop itself.
// With dropEverySec 60, dropForSec 10 and pace 2 the object goes at 30 s, returns at 40 s and goes
// again at 70 s.
void CorvexSimulator::ScheduleDrop(std::uint64_t expected, const std::string& key, std::uint32_t delayMs)
{
    loop.Post(delayMs, [this, expected, key] {
        Events events;
        std::vector<std::string> logs;
        std::uint32_t back = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto it = objects.find(key);
            if (expected != session || it == objects.end())
                return;
            ChangeOnlineLocked(it->second, false, events, logs);
            back = static_cast<std::uint32_t>(it->second.behaviour->dropForSec) * 1000u;
        }
        Deliver(events, logs);
        loop.Post(back, [this, expected, key] {
            Events events;
            std::vector<std::string> logs;
            std::uint32_t next = 0;
            {
                std::lock_guard<std::mutex> guard(lock);
                auto it = objects.find(key);
                // A session that ended during the drop ends the chain here, and the object is not
                // touched.
                if (expected != session || it == objects.end())
                    return;
                ChangeOnlineLocked(it->second, true, events, logs);
                next = PacedMs(it->second.behaviour->dropEverySec, behaviour.pace);
            }
            Deliver(events, logs);
            ScheduleDrop(expected, key, next);
        });
    });
}

// Raises one alarm, posts its end and plans the next. left counts the alarms still to come in the
// burst, this one included. With burst 3, burstGapSec 5, everySec 60 and pace 1, alarms start at
// 0, 5, 10 and then 70 seconds, as the period runs from the burst's last alarm. Pace changes the
// period but not the gap or the alarm's length.
void CorvexSimulator::ScheduleAlarm(std::uint64_t expected, const std::string& key, std::uint32_t delayMs, bool second,
                                    int left)
{
    loop.Post(delayMs, [this, expected, key, second, left] {
        Events events;
        std::vector<std::string> logs;
        AlarmSchedule a;
        std::string id;
        int pace = 1;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto it = objects.find(key);
            if (expected != session || it == objects.end())
                return;
            const ObjectBehaviour& b = *it->second.behaviour;
            a = second ? b.second : b.alarm;
            pace = behaviour.pace;
            id = it->second.id;
            // An object that is off line raises no alarm, but its schedule runs on, so later
            // alarms come once it is back.
            if (it->second.Online())
                SetAlarmInputLocked(id, a.kind, a.input, true, events, logs);
        }
        Deliver(events, logs);
        // Carries its own copy of the id and schedule, so it needs no look-up when it runs; the
        // session check is enough.
        loop.Post(static_cast<std::uint32_t>(a.forSec) * 1000u, [this, expected, id, a] {
            Events events;
            std::vector<std::string> logs;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (expected != session)
                    return;
                SetAlarmInputLocked(id, a.kind, a.input, false, events, logs);
            }
            Deliver(events, logs);
        });
        // Planned from the start of this alarm, not from its end.
        if (left > 1)
            ScheduleAlarm(expected, key, static_cast<std::uint32_t>(a.burstGapSec) * 1000u, second, left - 1);
        else if (a.everySec > 0)
            ScheduleAlarm(expected, key, PacedMs(a.everySec, pace), second, a.burst);
    });
}

void CorvexSimulator::HandleAdminDeviceLogin(const LogicCommand& record)
{
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_ADMIN_DEVICE_LOGIN);
    answer.kind = record.kind;
    // record.kind is the device's number. Without text in deviceId the login fails; with it, a
    // number that is no object of the session counts as reachable, and one that is must also be on
    // line.
    bool reachable = record.deviceId[0] != '\0';
    {
        // A device of the site that has dropped off line cannot be reached either.
        std::lock_guard<std::mutex> guard(lock);
        if (const SiteObject* device = FindObjectLocked("Device", std::to_string(record.kind)))
            reachable = reachable && device->reachable;
    }
    answer.value = reachable ? 0 : kResultConnectError;
    // On success the record's value and channel go back, the channel in wide32; on failure both
    // are 0.
    answer.channel = reachable ? record.value : 0;
    answer.wide32 = reachable ? record.channel : 0;
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    Deliver({answer}, {});
}

bool CorvexSimulator::IsReady()
{
    std::lock_guard<std::mutex> guard(lock);
    // Becomes true with the login itself, before Connect has run, so ready does not mean that the
    // devices are on line yet.
    return loggedIn;
}

int CorvexSimulator::IsOperationBlocked()
{
    std::lock_guard<std::mutex> guard(lock);
    return loginPending ? 1 : 0;
}

// Hangs the departments, devices, servers, alarm hosts and IDms the user may see under root. Gives
// -1 for a null root and otherwise 0, also when nobody is logged in, in which case root is left as
// it was.
int CorvexSimulator::CopyOrganization(CFLOrganization* root)
{
    if (root == nullptr)
        return -1;
    // What the user sees is taken under the lock, the nodes are made outside it: at a large site
    // making them takes tens of milliseconds, and every call of the program meanwhile (the login's
    // own settings among them, while the main window waits to be shown) waited for the lock.
    std::shared_ptr<const setvane::SiteData> site;
    std::vector<std::pair<const setvane::DeviceInfo*, DeviceGrant>> devices;
    std::vector<std::pair<const setvane::ServerInfo*, setvane::Grant>> servers;
    std::vector<const setvane::AlarmHostInfo*> hosts;
    std::vector<const setvane::IdmsInfo*> idms;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!loggedIn || user == nullptr)
            return 0;
        // The shared pointer keeps this site data alive to the end of the function, so the
        // pointers gathered below hold even if a login loads the site again meanwhile.
        site = store.SharedSite();
        devices.reserve(site->devices.size());
        for (const setvane::DeviceInfo& d : site->devices) {
            std::string id = std::to_string(d.number);
            if (objectIndex.count(Key("Device", id)) == 0)
                continue;
            if (auto grant = store.GrantOf(*user, "device", id))
                devices.emplace_back(&d, GivenBy(*grant));
        }
        for (const setvane::ServerInfo& s : site->servers) {
            if (objectIndex.count(Key("Server", s.id)) == 0)
                continue;
            // The whole grant is kept for a server, because MakeServerNode reads its list of
            // outputs; for a device the four rights are enough.
            if (auto grant = store.GrantOf(*user, "server", s.id))
                servers.emplace_back(&s, std::move(*grant));
        }
        for (const setvane::AlarmHostInfo& h : site->alarmHosts)
            if (objectIndex.count(Key("AlarmHost", h.id)) != 0)
                hosts.push_back(&h);
        for (const setvane::IdmsInfo& n : site->idms)
            if (objectIndex.count(Key("IDms", n.id)) != 0)
                idms.push_back(&n);
    }
    std::map<int, CFLDepartment*> made;
    // Parents may be listed after their children: place what can be placed until nothing moves.
    std::vector<const setvane::DepartmentInfo*> waiting;
    for (const setvane::DepartmentInfo& d : site->departments)
        waiting.push_back(&d);
    bool moved = true;
    // Listed as 3 under 2, 2 under 1 and 1 at the top, the first pass places 1, the second 2 and
    // the third 3. A pass that places nothing ends the loop, so departments that name each other
    // as parent cannot keep it running.
    while (!waiting.empty() && moved) {
        moved = false;
        for (auto it = waiting.begin(); it != waiting.end();) {
            const setvane::DepartmentInfo& d = **it;
            // Parent 0 means the top; a parent with no node yet gives null, and the department
            // waits for the next pass.
            CFLXmlNode* parent = d.parentId == 0 ? static_cast<CFLXmlNode*>(root)
                                 : made.count(d.parentId) != 0 ? made[d.parentId]
                                                               : nullptr;
            if (parent == nullptr) {
                ++it;
                continue;
            }
            auto* node = new CFLDepartment();
            node->departmentId = d.id;
            CopyFixedText(node->code, sizeof node->code, d.code.c_str());
            CopyFixedText(node->name, sizeof node->name, d.name.c_str());
            parent->AddDepartment(0, node);
            made[d.id] = node;
            it = waiting.erase(it);
            moved = true;
        }
    }
    // A department whose parent never appears (a loop in the file) still shows, at the top.
    for (const setvane::DepartmentInfo* d : waiting) {
        // Those left over all go directly under root, even when one is the parent of another. They
        // are entered in made as well, so their devices and servers still find a place.
        auto* node = new CFLDepartment();
        node->departmentId = d->id;
        CopyFixedText(node->name, sizeof node->name, d->name.c_str());
        root->AddDepartment(0, node);
        made[d->id] = node;
    }
    std::vector<DeviceToPlace> placed;
    placed.reserve(devices.size());
    // A device whose department does not exist is left out before its node is made, so no node is
    // left without an owner.
    for (const auto& [d, grant] : devices)
        if (auto department = made.find(d->departmentId); department != made.end())
            placed.push_back({d, grant, department->second});
    MakeDeviceNodes(placed);
    // Placing waits until all nodes are made and is done on this thread alone, so the tree needs
    // no lock and the order follows the site's list.
    for (const DeviceToPlace& device : placed)
        device.department->AddDevice(0, device.node);
    for (const auto& [s, grant] : servers)
        if (auto department = made.find(s->departmentId); department != made.end())
            department->second->AddServer(0, MakeServerNode(*s, grant));
    for (const setvane::AlarmHostInfo* h : hosts)
        if (auto department = made.find(h->departmentId); department != made.end())
            department->second->AddAlarmHost(0, MakeHostNode(*h));
    for (const setvane::IdmsInfo* n : idms)
        if (auto department = made.find(n->departmentId); department != made.end())
            department->second->AddIDms(0, MakeIdmsNode(*n));
    return 0;
}

}  // namespace corvex

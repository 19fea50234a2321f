// PTZ channels of the simulated site: the cameras that 601..608 steer and that 603 and 604 report on.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Simulator.h"
#include "win/Handles.h"
#include "win/Time.h"
#include "win/WholeFile.h"

namespace corvex {
namespace {

// The preset entry of event 604: the number in its first byte, a terminated name.
struct PresetListEntry {
    // On a little-endian machine a number from 0 to 255 lies wholly in the first byte: 200 is
    // stored as C8 00 00 00.
    std::int32_t number;
    char name[32];
};
// The entries lie back to back in one block, so there must be no padding beyond the 4 + 32 bytes;
// ten presets take 360 bytes.
static_assert(sizeof(PresetListEntry) == 36);

constexpr int kRemoteKeyPreset = 1;  // a remote key travels as a preset call named "111"

// A camera keeps the presets it is given: each camera's whole list, once 603 has changed it, is
// kept in "Presets/<device>-<channel>.txt" of the site's folder, one preset a line
// ("<number> <pan> <tilt> <zoom> <name>"), and taken in place of the site file's at the next run.
std::string PresetFilePath(const std::string& siteFolder, const std::string& deviceId, int channel)
{
    // Whatever is not a letter or digit becomes an underscore, so a separator in the id cannot
    // lead to another folder. The id "cam/7" with channel 2 gives "cam_7-2.txt".
    std::string device;
    for (const char c : deviceId)
        device += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return siteFolder + "/Presets/" + device + "-" + std::to_string(channel) + ".txt";
}

// True means that the file could be opened, even if it holds no presets. A camera whose presets
// were all deleted thus stays empty and does not get the site file's back.
bool ReadPresetFile(const std::string& path, PtzChannel& camera)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        int number = 0;
        double pan = 0, tilt = 0, zoom = 1;
        int nameAt = 0;
        // %n is not counted in the result, so four numbers give 4, and nameAt is then the offset
        // of the name. In "3 10.5 -2 1 Gate" it is 12. Taking the rest of the line keeps spaces
        // inside the name; lines that do not fit are skipped.
        if (std::sscanf(line.c_str(), "%d %lf %lf %lf %n", &number, &pan, &tilt, &zoom, &nameAt) == 4 && nameAt > 0)
            camera.SetPresetAt(number, line.substr(static_cast<std::size_t>(nameAt)), pan, tilt, zoom);
    }
    return true;
}

void WritePresetFile(const std::string& path, const std::map<int, PtzPreset>& presets)
{
    // A failure to create the folder is not reported here, because the write below then fails and
    // prints the message.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ostringstream text;
    for (const auto& [number, preset] : presets)
        text << number << ' ' << preset.pan << ' ' << preset.tilt << ' ' << preset.zoom << ' ' << preset.name << '\n';
    if (!WriteWholeFile(path, text.str()))
        std::fprintf(stderr, "corvex: the presets of the camera cannot be kept in %s\n", path.c_str());
}

}  // namespace

// Returns null without a session, a known channel or a PTZ behaviour. Otherwise the camera is
// created on first use and kept, so its state lasts between commands. The shared pointer lets
// callers go on using it after they release the lock.
std::shared_ptr<PtzChannel> CorvexSimulator::PtzChannelLocked(const std::string& deviceId, int channel)
{
    if (!loggedIn || !ChannelExistsLocked(deviceId, channel))
        return nullptr;
    SiteObject* object = FindObjectLocked("Device", deviceId);
    if (object == nullptr || !object->behaviour->IsPtz(channel))
        return nullptr;
    auto& slot = ptzChannels[{deviceId, channel}];
    if (!slot) {
        slot = std::make_shared<PtzChannel>();
        // The kept file replaces the site's presets as a whole; the two lists are not merged. The
        // site's are used only when there is no folder or the file cannot be opened.
        if (adminFolder.empty() || !ReadPresetFile(PresetFilePath(adminFolder, deviceId, channel), *slot))
            for (const auto& [number, spec] : object->behaviour->presets)
                slot->SetPresetAt(number, spec.name, spec.pan, spec.tilt, spec.zoom);
    }
    return slot;
}

std::shared_ptr<const PtzChannel> CorvexSimulator::FindPtzChannel(const std::string& deviceId, int channel)
{
    std::lock_guard<std::mutex> guard(lock);
    return PtzChannelLocked(deviceId, channel);
}

// The camera and folder are fetched under the lock and used after it. Moving, lens, position and
// switch commands return without an answer, whether or not a camera took them; only the preset
// request goes on to the answer at the end.
void CorvexSimulator::HandlePtz(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    std::shared_ptr<PtzChannel> camera;
    bool online = false;
    std::string siteFolder;
    {
        std::lock_guard<std::mutex> guard(lock);
        camera = PtzChannelLocked(deviceId, record.channel);
        SiteObject* object = FindObjectLocked("Device", deviceId);
        online = object != nullptr && object->Online();
        siteFolder = adminFolder;
    }
    // An offline device is treated like a missing camera: steering does nothing and a preset
    // request answers -1.
    if (!online)
        camera = nullptr;
    const std::int64_t now = PlatformClock::NowUnixMs();
    bool done = false;
    switch (record.code) {
    case LOGIC_CMD_PTZ_MOVE:
        if (camera)
            camera->Move(record.value, record.wide32);
        return;
    case LOGIC_CMD_PTZ_LENS:
        if (camera)
            camera->Lens(static_cast<int>(record.wide32), record.value, record.wide40);
        return;
    case LOGIC_CMD_PTZ_PARAMETER:
        if (camera)
            camera->Position(record.wide32, record.wide40, record.value);
        return;
    case LOGIC_CMD_SWITCH_OUTPUT:
        if (camera)
            camera->Switch(record.wide32, record.wide40, record.value != 0);
        return;
    default:
        break;
    }
    // 603: a preset call, set or delete, or a remote key.
    const std::string name = Text(record.secondText, sizeof record.secondText);
    // The range is tested before narrowing, so 4294967297 becomes -1 and not preset 1. The answer
    // still returns the number as it was sent.
    const int number = record.wide32 >= 0 && record.wide32 <= 255 ? static_cast<int>(record.wide32) : -1;
    if (camera) {
        // This test has to come before the plain call, since both carry the value 1 and only the
        // name tells them apart.
        if (record.value == kRemoteKeyPreset && name == "111") {
            camera->ShowKey(record.wide32);
            done = true;
        } else if (record.value == 1) {
            done = camera->CallPreset(number, now);
        } else if (record.value == 2) {
            done = camera->SetPreset(number, name, now);
        } else if (record.value == 3) {
            done = camera->DeletePreset(number);
        }
        // Only a set or delete that succeeded changes the list, so a preset call or a refused
        // request does not touch the file.
        if (done && (record.value == 2 || record.value == 3) && !siteFolder.empty())
            WritePresetFile(PresetFilePath(siteFolder, deviceId, record.channel), camera->Presets());
    }
    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_PTZ_EXTENDED);
    answer.value = done ? 0 : -1;
    answer.channel = record.channel;
    answer.wide32 = record.wide32;
    // The value field carries the result, so the requested operation goes back in wide40.
    answer.wide40 = record.value;
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    Deliver({answer}, {});
}

// Without a camera no event is sent at all, whereas a camera without presets sends one with a
// count of 0 and no block.
void CorvexSimulator::DeliverPresetList(const std::string& deviceId, int channel)
{
    std::shared_ptr<PtzChannel> camera;
    {
        std::lock_guard<std::mutex> guard(lock);
        camera = PtzChannelLocked(deviceId, channel);
    }
    if (!camera)
        return;
    // A copy of the list keeps the count, the block's size and the entries in step with each
    // other.
    const auto presets = camera->Presets();
    LogicCommand event = MakeLogicCommand(LOGIC_CMD_PRESET_LIST);
    event.channel = static_cast<std::int32_t>(presets.size());
    if (!presets.empty()) {
        auto* block = static_cast<PresetListEntry*>(NewMemory(static_cast<int>(presets.size() * sizeof(PresetListEntry))));
        if (block == nullptr)
            return;
        std::size_t i = 0;
        for (const auto& [number, preset] : presets) {
            block[i].number = number;
            CopyFixedText(block[i].name, preset.name);
            ++i;
        }
        // The block is not freed here; it leaves with the event as a 32-bit handle.
        event.part1 = static_cast<std::int32_t>(PtrToHandle32(block));
    }
    // The channel field holds the number of presets, so the camera's channel goes into wide32.
    event.wide32 = channel;
    CopyFixedText(event.deviceId, deviceId);
    Deliver({event}, {});
}

}  // namespace corvex

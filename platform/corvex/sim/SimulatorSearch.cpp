/*
 * Answers searches for recorded files on the simulated site, either as a device lists them or as
 * the platform store keeps them. A search plans the records of a span, filters them by type and
 * card, and for the platform store also makes sure that the files exist on disk. The planning runs
 * under the simulator's lock and the file writing outside it. The items then go out in timed parts
 * through the loop, closed by an empty part, and each part is dropped if the session has changed
 * since the search.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "OperationLog.h"
#include "RecordPlan.h"
#include "Simulator.h"
#include "corvex/LogicCommand.h"
#include "recording/RecordingFile.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {
namespace {

constexpr int kSourceDevice = 2;
constexpr int kSourcePlatform = 3;
constexpr std::size_t kItemsPerReply = 16;
constexpr std::uint32_t kFirstReplyDelayMs = 40;
constexpr std::uint32_t kReplySpacingMs = 20;

// The length strftime returns is not looked at, so a format must produce at most 63 characters;
// the longest one used here gives ten.
std::string LocalText(std::int64_t time, const char* format)
{
    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(time), &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The name a device gives its own file of a span.
std::string DeviceFileName(int channel, const PlannedRecord& record)
{
    // Channel numbers count from 0 but file names from 1: channel 0, 08:00 to 08:30, type 1
    // becomes ch01/08.00.00-08.30.00[T1].dav below the day's folder.
    char text[128];
    std::snprintf(text, sizeof text, "%s/ch%02d/%s-%s[T%d].dav", LocalText(record.begin, "%Y-%m-%d").c_str(),
                  channel + 1, LocalText(record.begin, "%H.%M.%S").c_str(), LocalText(record.end, "%H.%M.%S").c_str(),
                  record.type);
    return text;
}

std::int32_t KiloBytes(std::uint64_t bytes)
{
    // Rounds up, so that a file with any content never shows as 0 KB: 1 and 1024 bytes give 1,
    // 1025 bytes give 2. The cap keeps the cast from overflowing.
    return static_cast<std::int32_t>(std::min<std::uint64_t>((bytes + 1023) / 1024, INT32_MAX));
}

LogicRecordFile MakeItem(int source, const PlannedRecord& record, const std::string& vendor, std::int32_t lengthKb,
                         const std::string& fileName)
{
    LogicRecordFile item;
    // DeliverRecordPart copies items out as raw bytes, so every byte, padding included, gets a
    // defined value first.
    std::memset(&item, 0, sizeof item);
    item.source = static_cast<std::uint8_t>(source);
    item.recordType = static_cast<std::uint8_t>(record.type);
    item.beginTime = static_cast<std::int32_t>(record.begin);
    item.endTime = static_cast<std::int32_t>(record.end);
    CopyFixedText(item.vendorCode, sizeof item.vendorCode, vendor.c_str());
    item.fileLength = lengthKb;
    CopyFixedText(item.fileName, sizeof item.fileName, fileName.c_str());
    return item;
}

// A file of the platform store, to be written unless it is there already.
struct StoreFile {
    PlannedRecord piece;
    recording::RecordingInfo info;
    std::string path;
    // The size the finished file should have, computed from the plan; EnsureStoreFile compares the
    // file on disk with it.
    std::uint64_t size = 0;
};

// Works out path and size without touching the disk, which is why it can run while the lock is
// held.
StoreFile PlanStoreFile(const std::string& storeFolder, int deviceNumber, int channel, const PlannedRecord& piece,
                        recording::RecordingInfo info)
{
    StoreFile file;
    file.piece = piece;
    file.info = std::move(info);
    std::filesystem::path folder =
        std::filesystem::path(storeFolder) / std::to_string(deviceNumber) / LocalText(piece.begin, "%Y%m%d");
    // Channel 0 at 08:30:00 with type 2 gives ch01_083000_T2.dav; with card number 123 it gives
    // ch01_083000_T2_123.dav.
    char name[96];
    std::snprintf(name, sizeof name, "ch%02d_%s_T%d%s%s.dav", channel + 1, LocalText(piece.begin, "%H%M%S").c_str(),
                  piece.type, piece.cardNumber.empty() ? "" : "_", piece.cardNumber.c_str());
    file.path = (folder / name).string();
    file.size = recording::RecordedSpanSize(file.info.frameRate, (piece.end - piece.begin) * 1000);
    return file;
}

// Written on first listing and reused while its size is what the piece needs (the day's last
// piece grows until its half hour is over).
bool EnsureStoreFile(const StoreFile& file)
{
    // With an error code the file queries do not throw. A failed query reads as "missing" or as a
    // size that does not match, and both lead to writing the file again.
    std::error_code error;
    if (std::filesystem::exists(file.path, error) && std::filesystem::file_size(file.path, error) == file.size)
        return true;
    std::filesystem::create_directories(std::filesystem::path(file.path).parent_path(), error);
    return recording::WriteRecordedSpan(file.path, file.info, (file.piece.end - file.piece.begin) * 1000);
}

}  // namespace

recording::RecordingInfo CorvexSimulator::RecordingInfoLocked(const setvane::DeviceInfo& device,
                                                              const setvane::ChannelInfo& channel,
                                                              std::int64_t beginMs) const
{
    recording::RecordingInfo info;
    info.deviceName = device.name;
    char text[96];
    std::snprintf(text, sizeof text, "CH%02d %s PLAYBACK", channel.number + 1, channel.name.c_str());
    info.channelText = text;
    // The channel id as seed ties the drawn picture to the channel. HandleOpenSlice builds its
    // still from the same info, so a slice carries the label of the recording.
    info.seed = channel.channelId;
    info.frameRate = behaviour.frameRate;
    info.beginUnixMs = beginMs;
    info.width = 1920;
    info.height = 1080;
    info.recordKind = recording::RecordKindOfVendor(device.protocol);
    return info;
}

// The store is PlatformStore below the admin folder unless one is configured. A configured path
// that begins with a slash in its native form is used as it stands; any other is taken relative to
// the admin folder.
std::string CorvexSimulator::PlatformStoreLocked() const
{
    const std::string& configured = behaviour.platformStore;
    if (configured.empty())
        return adminFolder + "/PlatformStore";
    std::string native = NativePath(configured.c_str());
    return !native.empty() && native[0] == '/' ? native : adminFolder + "/" + native;
}

RecordWindow CorvexSimulator::RecordWindowLocked() const
{
    return RecordWindow{PlatformClock::NowUnixMs() / 1000, behaviour.recordDays};
}

void CorvexSimulator::HandleSearchRecords(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    // One number holds both choices: 0x00020003 is source 3 (platform) with type 2. The mask after
    // the shift strips the sign bits that a negative value would bring in.
    const int source = record.value & 0xFFFF;
    const int type = (record.value >> 16) & 0xFFFF;
    const std::int64_t begin = GetRecordInt32(record, 32);
    const std::int64_t end = GetRecordInt32(record, 36);
    const std::string card = Text(record.secondText, 64);

    LogicCommand answer = MakeLogicCommand(LOGIC_CMD_QUERY_RECORDS);
    answer.kind = record.kind;  // request id at 4, days and requester at 6, as asked
    answer.channel = record.channel;
    PutRecordInt32(answer, 32, static_cast<std::int32_t>(begin));
    PutRecordInt32(answer, 36, static_cast<std::int32_t>(end));
    PutRecordInt32(answer, 40, record.value);
    std::memcpy(answer.deviceId, record.deviceId, sizeof answer.deviceId);
    // The id was copied as raw bytes and may fill the whole field, so the terminator is set by
    // hand.
    answer.deviceId[sizeof answer.deviceId - 1] = '\0';

    std::vector<LogicRecordFile> items;
    std::vector<StoreFile> storeFiles;
    std::string vendor;
    std::vector<std::string> logs;
    std::uint64_t current = 0;
    int result = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        const setvane::DeviceInfo* device = nullptr;
        const setvane::ChannelInfo* channel = nullptr;
        result = CheckPlaybackRightLocked(deviceId, record.channel, &device, &channel);
        if (result == 0 &&
            ((source != kSourceDevice && source != kSourcePlatform) || type < 1 || type > 8 || end < begin))
            result = kResultParamError;
        if (result == 0) {
            // The session is noted under the same lock as the rights check; DeliverRecordPart
            // compares it later to tell whether the search still counts.
            current = session;
            RecordWindow window = RecordWindowLocked();
            std::vector<PlannedRecord> found =
                PlanChannelSpan(deviceId, record.channel, !device->alarmInputs.empty(), begin, end, window);
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [&](const PlannedRecord& r) { return !TypeMatches(r, type, card); }),
                        found.end());
            // Device files are listed by computed size and name alone; nothing is written for
            // them. A platform search on a device that is not an IPC finds nothing and gets just
            // the closing part.
            if (source == kSourceDevice) {
                for (const PlannedRecord& r : found) {
                    std::uint64_t size = recording::RecordedSpanSize(behaviour.frameRate, (r.end - r.begin) * 1000);
                    items.push_back(MakeItem(source, r, device->protocol, KiloBytes(size),
                                             DeviceFileName(record.channel, r)));
                }
            } else if (device->deviceType == "IPC") {
                // Platform storage keeps the cameras' recordings, cut at the half hours.
                vendor = device->protocol;
                std::string folder = PlatformStoreLocked();
                // Splitting can yield pieces outside the span. For a record from 08:00 to 10:00
                // and a search from 08:40 to 09:10, the pieces starting at 08:30 and 09:00 stay. A
                // piece that ends exactly at the search's begin is dropped, one that starts
                // exactly at its end is kept.
                for (const PlannedRecord& piece : SplitIntoHalfHours(found))
                    if (piece.end > begin && piece.begin <= end)
                        storeFiles.push_back(PlanStoreFile(folder, device->number, channel->number, piece,
                                                           RecordingInfoLocked(*device, *channel, piece.begin * 1000)));
            }
        }
    }
    // Files are written outside the lock: a day of them takes a while.
    for (const StoreFile& file : storeFiles) {
        // A file that cannot be written is logged and left out; the others are still listed.
        if (!EnsureStoreFile(file)) {
            logs.push_back(LibraryLogText("PlayBack_QueryRecord", kResultFileError, {{"File", file.path}},
                                          PlatformClock::NowUnixMs()));
            continue;
        }
        items.push_back(MakeItem(source, file.piece, vendor, KiloBytes(file.size), file.path));
    }
    // A refusal is a single immediate answer with the code in value, without a closing part.
    if (result != 0) {
        answer.value = result;
        Deliver({answer}, logs);
        return;
    }
    if (!logs.empty())
        Deliver({}, logs);
    // With 35 items, parts of 16, 16 and 3 go out after 40, 60 and 80 ms and the empty one after
    // 100 ms. When nothing was found, the empty part alone goes out after 40 ms.
    std::uint32_t delay = kFirstReplyDelayMs;
    for (std::size_t first = 0; first < items.size(); first += kItemsPerReply) {
        std::vector<LogicRecordFile> part(items.begin() + static_cast<std::ptrdiff_t>(first),
                                          items.begin() + static_cast<std::ptrdiff_t>(
                                                              std::min(items.size(), first + kItemsPerReply)));
        loop.Post(delay, [this, current, answer, part] { DeliverRecordPart(current, answer, part); });
        delay += kReplySpacingMs;
    }
    loop.Post(delay, [this, current, answer] { DeliverRecordPart(current, answer, {}); });
}

void CorvexSimulator::DeliverRecordPart(std::uint64_t expected, LogicCommand answer,
                                        const std::vector<LogicRecordFile>& part)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // A new login or a shut-down ends the search; so does a receiver that would never free the array.
        if (expected != session || callback == nullptr)
            return;
    }
    // The answer came by value, so each part writes its count and block into a copy of its own.
    PutRecordInt32(answer, 44, static_cast<std::int32_t>(part.size()));
    if (!part.empty()) {
        // The receiver frees this block, so it is allocated only after the check that there is a
        // receiver.
        void* block = NewMemory(static_cast<int>(part.size() * sizeof(LogicRecordFile)));
        if (block == nullptr)
            return;
        std::memcpy(block, part.data(), part.size() * sizeof(LogicRecordFile));
        answer.part1 = static_cast<std::int32_t>(PtrToHandle32(block));
    }
    Deliver({answer}, {});
}

// Returns the number of records planned for the day, which may be 0, or -1 without a login or for
// an unknown device or channel; out is left alone on -1.
int CorvexSimulator::PlanRecordings(const std::string& deviceId, int channel, std::int64_t dayTime,
                                    std::vector<PlannedRecord>& out)
{
    std::lock_guard<std::mutex> guard(lock);
    const setvane::DeviceInfo* device = loggedIn ? FindDeviceLocked(deviceId) : nullptr;
    if (device == nullptr || !ChannelExistsLocked(deviceId, channel))
        return -1;
    out = PlanChannelDay(deviceId, channel, !device->alarmInputs.empty(), dayTime, RecordWindowLocked());
    return static_cast<int>(out.size());
}

std::string CorvexSimulator::PlatformStoreFolder()
{
    std::lock_guard<std::mutex> guard(lock);
    return loggedIn ? PlatformStoreLocked() : std::string();
}

}  // namespace corvex

// Record downloads from a device (509 to 511): one per device channel, reported each second of
// platform time at a rate some times real time; the file is written at the program's local name
// when the transfer is whole, or shorter when it is stopped, in the recording format with the
// device's vendor kind in its tail.

#include <algorithm>
#include <cstring>

#include "Simulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Files.h"
#include "win/Handles.h"

namespace corvex {
namespace {

constexpr std::size_t kNameOffset = offsetof(LogicCommand, secondText);
constexpr std::size_t kNameBytes = 1024;
constexpr std::uint32_t kTickMs = 1000;

std::string LocalName(const LogicCommand& record)
{
    // Read through the record's own address, because the name may use up to 1024 bytes from that
    // offset. A name that fills them all needs no terminator.
    const char* text = reinterpret_cast<const char*>(&record) + kNameOffset;
    return std::string(text, strnlen(text, kNameBytes));
}

// The arguments change meaning with the code. Start and stop answers carry a result in value and
// the channel in channel; progress reports carry 0 while running or 1 at the end in value, and the
// kilobytes so far in channel.
LogicCommand DownloadAnswer(int code, std::int32_t word, int value, int channel, const std::string& deviceId)
{
    LogicCommand answer = MakeLogicCommand(code);
    answer.kind = word;
    answer.value = value;
    answer.channel = channel;
    CopyFixedText(answer.deviceId, sizeof answer.deviceId, deviceId.c_str());
    return answer;
}

// Rounds down, so 1535 bytes count as 1, and caps at the largest int instead of wrapping to a
// negative size.
int KiloBytesOf(std::uint64_t bytes) { return static_cast<int>(std::min<std::uint64_t>(bytes / 1024, 0x7FFFFFFF)); }

}  // namespace

void CorvexSimulator::HandleStartDownload(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    // The record block comes back with the answer, whatever the answer is.
    const auto* file = static_cast<const LogicRecordFile*>(Handle32ToPtr(static_cast<std::uint32_t>(record.part1)));
    const std::string name = LocalName(record);
    int result = 0;
    std::uint64_t serial = 0;
    std::uint64_t current = 0;
    const ChannelKey key{deviceId, record.channel};
    {
        std::lock_guard<std::mutex> guard(lock);
        const setvane::DeviceInfo* device = nullptr;
        const setvane::ChannelInfo* channel = nullptr;
        result = CheckPlaybackRightLocked(deviceId, record.channel, &device, &channel);
        // The null test comes first because the times are read through the pointer. An end equal
        // to the beginning is refused as well, so an accepted download has a length above zero.
        if (result == 0 && (file == nullptr || name.empty() || file->endTime <= file->beginTime))
            result = kResultParamError;
        if (result == 0 && downloads.count(key) != 0)
            result = kResultRepeated;
        if (result == 0) {
            RecordDownload download;
            // The serial tells this download from a later one on the same channel, whose map key
            // would be the same.
            download.serial = serial = ++nextDownloadSerial;
            download.word = record.kind;
            download.path = NativePath(name.c_str());
            // Widened before the subtraction and the multiplication: in 32 bits, milliseconds
            // would overflow for a span of about 25 days.
            download.lengthMs = (static_cast<std::int64_t>(file->endTime) - file->beginTime) * 1000;
            download.info = RecordingInfoLocked(*device, *channel, static_cast<std::int64_t>(file->beginTime) * 1000);
            download.total = recording::RecordedSpanSize(behaviour.frameRate, download.lengthMs);
            downloads[key] = std::move(download);
            current = session;
        }
    }
    LogicCommand answer = DownloadAnswer(LOGIC_CMD_START_DOWNLOAD, record.kind, result, record.channel, deviceId);
    answer.part1 = file != nullptr ? record.part1 : 0;
    Deliver({answer}, {});
    // Posted after the answer is delivered, so the program hears of the start before the first
    // progress report a second later.
    if (result == 0)
        loop.Post(kTickMs, [this, current, key, serial] { DownloadTick(current, key, serial); });
}

// One step of a download. It works on the map entry under the lock, then writes the file and
// delivers from a copy once the lock is released. Each unfinished step posts the next; returning
// without a post ends the chain.
void CorvexSimulator::DownloadTick(std::uint64_t expectedSession, const ChannelKey& key, std::uint64_t serial)
{
    RecordDownload download;
    int failure = 0;
    bool whole = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = downloads.find(key);
        // After a stop, or a stop and a new start, the old tick is still queued. The missing entry
        // or the other serial makes it end here without touching the newer download.
        if (found == downloads.end() || found->second.serial != serial)
            return;
        if (expectedSession != session) {
            downloads.erase(found);
            return;
        }
        const setvane::DeviceInfo* device = nullptr;
        const setvane::ChannelInfo* channel = nullptr;
        failure = CheckPlaybackRightLocked(key.first, key.second, &device, &channel);
        RecordDownload& running = found->second;
        // The record's own bytes per second of picture, so many times over.
        const std::uint64_t perSecond =
            std::max<std::uint64_t>(1, running.total * 1000 * static_cast<std::uint64_t>(behaviour.downloadSpeed) /
                                           static_cast<std::uint64_t>(std::max<std::int64_t>(running.lengthMs, 1)));
        running.received = std::min(running.total, running.received + perSecond);
        whole = running.received >= running.total;
        // Copied before the erase, which would leave the reference dangling.
        download = running;
        if (failure != 0 || whole)
            downloads.erase(found);
    }
    // A device that went away ends the download as a failed start would.
    if (failure != 0) {
        Deliver({DownloadAnswer(LOGIC_CMD_START_DOWNLOAD, download.word, failure, key.second, key.first)}, {});
        return;
    }
    if (whole) {
        if (!recording::WriteRecordedSpan(download.path, download.info, download.lengthMs)) {
            Deliver({DownloadAnswer(LOGIC_CMD_START_DOWNLOAD, download.word, kResultFileError, key.second, key.first)},
                    {});
            return;
        }
        // Two reports close a download: the full size as ordinary progress, then the same size
        // with value 1 for the end. They are sent after the file is written, so the program can
        // open it on the second.
        Deliver({DownloadAnswer(LOGIC_CMD_DOWNLOAD_PROGRESS, download.word, 0, KiloBytesOf(download.total), key.first),
                 DownloadAnswer(LOGIC_CMD_DOWNLOAD_PROGRESS, download.word, 1, KiloBytesOf(download.total), key.first)},
                {});
        return;
    }
    Deliver({DownloadAnswer(LOGIC_CMD_DOWNLOAD_PROGRESS, download.word, 0, KiloBytesOf(download.received), key.first)},
            {});
    loop.Post(kTickMs, [this, expectedSession, key, serial] { DownloadTick(expectedSession, key, serial); });
}

void CorvexSimulator::HandleStopDownload(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    RecordDownload stopped;
    bool running = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = downloads.find(ChannelKey{deviceId, record.channel});
        // The stop must carry the same kind as the start. Otherwise the running download is left
        // alone, and the answer is still a success.
        if (found != downloads.end() && found->second.word == record.kind) {
            stopped = std::move(found->second);
            downloads.erase(found);
            running = true;
        }
    }
    int result = 0;
    // What arrived so far stays a valid recording, only shorter.
    if (running && stopped.total > 0 && stopped.received > 0) {
        // The length shrinks in proportion to the bytes: 1,600,000 of 6,000,000 bytes of a 60,000
        // ms record leave 16,000 ms. With nothing received yet, no file is written.
        const std::int64_t lengthMs = static_cast<std::int64_t>(static_cast<double>(stopped.lengthMs) *
                                                                static_cast<double>(stopped.received) / stopped.total);
        if (lengthMs > 0 && !recording::WriteRecordedSpan(stopped.path, stopped.info, lengthMs))
            result = kResultFileError;
    }
    Deliver({DownloadAnswer(LOGIC_CMD_STOP_DOWNLOAD, record.kind, result, record.channel, deviceId)}, {});
}

}  // namespace corvex

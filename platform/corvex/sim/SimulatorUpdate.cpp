// The program's own update (410, 411): the site's "[Update]" package fetched file by file on the
// platform clock. Each file fetched is reported by 411 (bytes so far, total, its name); the end by
// 410 (0, 1), nothing newer by 410 with the library's "no update" status, a broken download by a
// failure status, and a stop request by 410 (0, 0). A new start begins again from the first file.

#include <algorithm>

#include "OperationLog.h"
#include "Simulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Time.h"
#include "win/Utf.h"

namespace corvex {
namespace {

constexpr int kResultNoUpdate = static_cast<int>(0x81000018u);
// How long the library takes to find out whether there is anything newer.
constexpr std::uint32_t kNoticeMs = 500;

LogicCommand UpdateOutcome(int status, int value)
{
    LogicCommand event = MakeLogicCommand(LOGIC_CMD_SOFTWARE_UPDATE);
    event.value = status;
    event.channel = value;
    return event;
}

std::int32_t Clamp32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, 0x7FFFFFFF));
}

}  // namespace

void CorvexSimulator::HandleSoftwareUpdate(const LogicCommand& record)
{
    const std::int64_t now = PlatformClock::NowUnixMs();
    if (record.value == 0) {
        bool wasRunning = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            CountRequestLocked(record.code);
            wasRunning = updateRunning;
            updateRunning = false;
            ++updateSerial;
        }
        std::vector<std::string> logs;
        if (wasRunning)
            logs.push_back(LibraryLogText("AppUpdate_Update", 0, {}, now));
        Deliver({UpdateOutcome(0, 0)}, logs);
        return;
    }
    std::uint64_t serial = 0;
    UpdatePackage package;
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(record.code);
        package = ReadUpdatePackage(adminFolder + "/" + kSimulatorIniName);
        updatePackage = package;
        updateDone = 0;
        updateRunning = package.result != UpdatePackage::Result::None;
        serial = ++updateSerial;
    }
    if (package.result == UpdatePackage::Result::None) {
        loop.Post(kNoticeMs, [this, serial, now] {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (serial != updateSerial)
                    return;
            }
            Deliver({UpdateOutcome(kResultNoUpdate, 0)},
                    {LibraryLogText("AppUpdate_Notify", kResultNoUpdate, {}, now)});
        });
        return;
    }
    Deliver({}, {LibraryLogText("AppUpdate_Notify", 0, {{"FileLen", std::to_string(package.TotalBytes())}}, now)});
    loop.Post(kNoticeMs + package.FileMs(0), [this, serial] { UpdateTick(serial, 0); });
}

void CorvexSimulator::UpdateTick(std::uint64_t serial, std::size_t index)
{
    UpdateFile file;
    std::int64_t done = 0;
    std::int64_t total = 0;
    bool last = false;
    bool failing = false;
    std::uint32_t nextMs = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (serial != updateSerial || !updateRunning || index >= updatePackage.files.size())
            return;
        failing = updatePackage.result == UpdatePackage::Result::Fail && index >= updatePackage.FilesBeforeFailure();
        if (!failing) {
            file = updatePackage.files[index];
            updateDone += file.bytes;
        }
        done = updateDone;
        total = updatePackage.TotalBytes();
        last = index + 1 == updatePackage.files.size();
        if (failing || last)
            updateRunning = false;
        else
            nextMs = updatePackage.FileMs(index + 1);
    }
    const std::int64_t now = PlatformClock::NowUnixMs();
    if (failing) {
        Deliver({UpdateOutcome(kResultConnectError, 0)},
                {LibraryLogText("AppUpdate_Update", kResultConnectError, {}, now)});
        return;
    }
    // Sizes beyond 2 GB go as kilobytes, so the ratio still holds in the record's 32-bit fields.
    const bool inKilobytes = total > 0x7FFFFFFF;
    LogicCommand progress = MakeLogicCommand(LOGIC_CMD_UPDATE_PROGRESS);
    progress.value = Clamp32(inKilobytes ? done / 1024 : done);
    progress.channel = Clamp32(inKilobytes ? total / 1024 : total);
    CopyFixedText(progress.deviceId, file.name.c_str());
    std::vector<LogicCommand> events{progress};
    std::vector<std::string> logs{
        LibraryLogText("AppUpdate_Progress", 0, {{"File", file.name}, {"FileLen", std::to_string(file.bytes)}}, now)};
    if (last) {
        events.push_back(UpdateOutcome(0, 1));
        logs.push_back(LibraryLogText("AppUpdate_Update", 0, {}, now));
        Deliver(events, logs);
        return;
    }
    Deliver(events, logs);
    loop.Post(nextMs, [this, serial, index] { UpdateTick(serial, index + 1); });
}

}  // namespace corvex

// The download page's transfers: one queued file at a time, device records through the
// device-logic library (509 starts, 511 reports, 510 stops), platform records copied by the page
// itself on its timer; the local names, the status texts and progress cells of the rows.

#include "VideoDownloadDlg.h"

#include "PlaybackDlg.h"
#include "PlaybackFiles.h"
#include "corvex/LogicCommand.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/FLOrganization.h"
#include "model/OrganizationCache.h"
#include "model/SafeFileName.h"
#include "win/Files.h"
#include "win/Utf.h"

#include <cstring>

namespace {

// The local name is written from this field onwards in a start request. A stop request uses the
// same field for the record itself, in SendStopRequest.
constexpr std::size_t kLocalNameOffset = offsetof(LogicCommand, secondText);

// The organisation's fixed fields may be full to the last byte with no terminator, so strnlen
// bounds the read. The UTF-8 text is widened and then passed through SafeFileNamePart, because it
// becomes part of a file name.
std::wstring OrganisationText(const char* field, std::size_t size)
{
    return SafeFileNamePart(CString(Utf8ToWide(std::string_view(field, strnlen(field, size))).c_str())).GetString();
}

// The queue index and key of a request or event word: index in the high half, key in the low.
std::int32_t QueueWord(std::uint32_t key)
{
    // The queue index is 0 here, so the high half stays clear, which EventForThisPage requires of
    // an answer. Key 7 gives the word 7. A key must fit in 16 bits for its answer to find the item
    // again.
    return static_cast<std::int32_t>(key & 0xFFFFu);
}

}  // namespace

std::wstring CVideoDownloadDlg::GetDefaultSavePath()
{
    // Root and user folder are tested from left to right, so the user's folder is looked at after
    // the root above it has passed. Any failure is reported in a message box and gives an empty
    // string.
    const CString root = host.DownloadFolder();
    const CString user = root + L"\\" + SafeFileNamePart(host.UserName());
    if (root.IsEmpty() || !PlaybackFolderReady(root) || !PlaybackFolderReady(user)) {
        MessageBoxW(GetSafeHwnd(), T(L"The path is wrong!").c_str(), T(L"System Prompt").c_str(),
                    MB_ICONEXCLAMATION | MB_OK);
        return {};
    }
    // With the root D:\Rec and the user op1 the result is D:\Rec\op1\default.dad.
    return std::wstring(user.GetString()) + L"\\default.dad";
}

// Collects the department, device and channel names for BuildDownloadPath. Without a cache, a
// device or a department above it, the parts are withheld and the path is made from the save path
// and the begin time. An empty result makes StartNextDownload leave the item queued.
std::wstring CVideoDownloadDlg::BuildLocalFileName(const tagDownloadItem& item)
{
    DownloadNameParts parts;
    bool known = false;
    if (COrganizationCache* cache = host.OrganizationCache()) {
        CFLDevice* device = cache->FindDevice(item.deviceId);
        auto* department = device != nullptr ? dynamic_cast<CFLDepartment*>(cache->GetParentNode(device)) : nullptr;
        if (device != nullptr && department != nullptr) {
            parts.departmentLabel = OrganisationText(department->name, sizeof department->name);
            parts.departmentId = department->departmentId;
            parts.deviceName = OrganisationText(device->name, sizeof device->name);
            parts.deviceId = OrganisationText(device->deviceId, sizeof device->deviceId);
            parts.camera = device->IsCamera();
            parts.channel = item.channel;
            parts.begin = RecordBegin(item.recordFile);
            parts.end = RecordEnd(item.recordFile);
            // A camera is fully named by its device, so the parts are complete at once. Another
            // device also needs its channel in the cache, otherwise the parts are dropped even
            // though the device was found.
            known = parts.camera;
            if (!parts.camera)
                if (CFLChannel* channel = cache->FindDeviceChannel(device, item.channel)) {
                    parts.channelName = OrganisationText(channel->name, sizeof channel->name);
                    known = true;
                }
        }
    }
    return BuildDownloadPath(item.savePath, RecordBegin(item.recordFile), known ? &parts : nullptr);
}

// Writes the state into column 8. An idle item, or a state without a text of its own, clears the
// cell. An item whose row has left the list is skipped, while its queue entry keeps its state.
void CVideoDownloadDlg::SetRowStatus(std::uint32_t key, int state)
{
    const int row = RowOfKey(key);
    if (row < 0)
        return;
    const wchar_t* text = state == kDownloadQueued     ? L"In list"
                          : state == kDownloadRunning  ? L"In download"
                          : state == kDownloadFinished ? L"Finish"
                                                       : nullptr;
    fileList.SetItemText(row, 8, text != nullptr ? T(text).c_str() : L"");
}

// Called just before a transfer starts: panes that play the same channel of the same device are
// stopped first. Both must match, as the channel number alone repeats from device to device.
void CVideoDownloadDlg::StopWindowPlaybacks(const tagDownloadItem& item)
{
    if (playbackPage == nullptr)
        return;
    for (int window = 0; window < kPlaybackPanes; ++window) {
        const tagWindowPlayState& state = playbackPage->Window(window);
        if (state.channel == item.channel && std::strncmp(state.deviceId, item.deviceId, sizeof state.deviceId) == 0)
            playbackPage->StopWindowPlayback(window);
    }
}

// The item goes back to idle rather than queued, so the loop in StartNextDownload passes over it
// instead of trying it again. An empty text shows no tip, for callers that report the error
// themselves.
void CVideoDownloadDlg::FailItem(std::uint32_t key, const std::wstring& text)
{
    SetDownloadItemState(nullptr, queue, key, kDownloadIdle);
    SetRowStatus(key, kDownloadIdle);
    if (const int row = RowOfKey(key); row >= 0)
        fileList.RemoveProgressCell(row);
    if (!text.empty())
        ShowTip(255, text);
}

// The finished state set here is what OnStopDownloadReply checks before it would turn the item
// idle.
void CVideoDownloadDlg::FinishItem(std::uint32_t key)
{
    SetDownloadItemState(nullptr, queue, key, kDownloadFinished);
    SetRowStatus(key, kDownloadFinished);
    if (const int row = RowOfKey(key); row >= 0)
        fileList.FinishProgressCell(row);
}

// Starts the first queued item that can be started and returns 1, or -1 when none was. It refuses
// while a download is running, so callers may use it freely after each end or failure. Queue index
// 0 is the one accepted.
int CVideoDownloadDlg::StartNextDownload(int queueIndex)
{
    if (queueIndex >= 1 || GetDownloadQueueState(queue) == kQueueDownloading)
        return -1;
    int result = -1;
    // A file that cannot start at all fails and the next one is tried; one whose name cannot be
    // made yet stays queued, and so does every later one.
    for (std::size_t index = 0; index < queue.items.size() && result != 1; ++index) {
        if (queue.items[index].state != kDownloadQueued)
            continue;
        // A copy is taken, so the fields used below stay as they were read while the queue entry
        // changes state.
        const tagDownloadItem item = queue.items[index];
        const std::wstring name = BuildLocalFileName(item);
        if (name.empty())
            break;
        StopWindowPlaybacks(item);
        std::int64_t sizeKb = item.recordFile.fileLength;
        if (item.recordFile.source == kSourcePlatform) {
            // A platform file is copied as it is, so the .dad ending of the built name gives way
            // to the one belonging to the record's vendor code.
            const std::wstring local = ReplaceDadExtension(
                name, VendorExtension(item.recordFile.vendorCode, sizeof item.recordFile.vendorCode));
            const std::string source(item.recordFile.fileName,
                                     strnlen(item.recordFile.fileName, sizeof item.recordFile.fileName));
            if (!copy.Start(source, WideToUtf8(local), item.key, sizeKb)) {
                FailItem(item.key, T(L"Download file error"));
                continue;
            }
        } else {
            const std::string local = WideToUtf8(name);
            // The limit counts UTF-8 bytes, not characters: a letter outside ASCII takes two or
            // more. Without this test the memcpy below could write past the room meant for the
            // name.
            if (local.size() > kRequestNameBytes) {
                FailItem(item.key, T(L"Download file error"));
                continue;
            }
            LogicCommand record = MakeLogicCommand(LOGIC_CMD_START_DOWNLOAD);
            record.kind = QueueWord(item.key);
            record.channel = item.channel;
            CopyFixedText(record.deviceId, sizeof record.deviceId,
                          std::string(item.deviceId, strnlen(item.deviceId, sizeof item.deviceId)).c_str());
            // The name may run on past the path field into the next one, as the library reads it.
            std::memcpy(reinterpret_cast<char*>(&record) + kLocalNameOffset, local.data(), local.size());
            // The record travels in a heap block of its own, since the local item is gone when the
            // request is handled. OnStartDownloadReply takes the block back and frees it.
            void* block = NewMemory(sizeof(tagRecordFile));
            std::memcpy(block, &item.recordFile, sizeof(tagRecordFile));
            AttachHeapPart(record.part1, block);
            host.PostLogicCommand(record);
        }
        // The item counts as running from here on, before any answer has come. If the library then
        // reports an error, OnStartDownloadReply returns it to idle.
        SetDownloadItemState(nullptr, queue, item.key, kDownloadRunning);
        SetDownloadItemReceived(queue, item.key, 0);
        // The cell's total is held between 1 and INT32_MAX: a length of 0 gives 1, and 3000000000
        // gives 2147483647.
        if (const int row = RowOfKey(item.key); row >= 0)
            fileList.AddProgressCell(row, static_cast<int>(std::clamp<std::int64_t>(sizeKb, 1, INT32_MAX)));
        result = 1;
    }
    RepaintPending();
    return result;
}

// Unlike a start request, the record is copied straight into the command, so no heap block has to
// be freed when the answer comes. The static_assert keeps a grown record structure from
// overrunning the field.
void CVideoDownloadDlg::SendStopRequest(const tagDownloadItem& item)
{
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_STOP_DOWNLOAD);
    record.kind = QueueWord(item.key);
    record.channel = item.channel;
    CopyFixedText(record.deviceId, sizeof record.deviceId,
                  std::string(item.deviceId, strnlen(item.deviceId, sizeof item.deviceId)).c_str());
    static_assert(sizeof(tagRecordFile) <= sizeof record.secondText);
    std::memcpy(record.secondText, &item.recordFile, sizeof item.recordFile);
    host.PostLogicCommand(record);
}

// Returns 1 for a running or queued item and -1 for one that is idle, finished or unknown. It does
// not start the next file; callers do that when they want it. For a device record the progress
// cell stays until OnStopDownloadReply removes it.
int CVideoDownloadDlg::StopDownload(int queueIndex, std::uint32_t key)
{
    if (queueIndex >= 1)
        return -1;
    tagDownloadItem item;
    if (FindDownloadItem(queue, key, item) != 1) {
        ShowNumberedTip(22);
        return -1;
    }
    int result = -1;
    if (item.state == kDownloadRunning) {
        if (item.recordFile.source != kSourcePlatform) {
            SendStopRequest(item);
        } else if (copy.Running() && copy.Key() == key) {
            // A stopped copy ends here: no answer comes for it, and nothing more is written.
            copy.Stop();
            if (const int row = RowOfKey(key); row >= 0)
                fileList.RemoveProgressCell(row);
        }
        result = 1;
    } else if (item.state == kDownloadQueued) {
        result = 1;
    }
    if (result == 1) {
        // The item turns idle at once, without waiting for the library to answer the stop request.
        SetDownloadItemState(nullptr, queue, key, kDownloadIdle);
        SetRowStatus(key, kDownloadIdle);
    }
    RepaintPending();
    return result;
}

// Splits the word that QueueWord made: 0x00000007 is key 7 of this page, while 0x00010007 belongs
// to another index and is refused. The key is written even when the result is false.
bool CVideoDownloadDlg::EventForThisPage(const LogicCommand& record, std::uint32_t& key) const
{
    const auto word = static_cast<std::uint32_t>(record.kind);
    key = word & 0xFFFFu;
    return activated && (word >> 16) == 0;
}

void CVideoDownloadDlg::OnStartDownloadReply(LogicCommand& record)
{
    std::uint32_t key = 0;
    const bool ours = EventForThisPage(record, key);
    // The record block went out with this page's request; it comes back here to be freed.
    if ((static_cast<std::uint32_t>(record.kind) >> 16) == 0)
        if (void* block = TakeHeapPart(record.part1))
            DeleteMemory(block);
    // The item may have left the queue while the request was under way; the state is then -1 and
    // there is nothing to update.
    if (!ours || GetDownloadItemState(queue, key) == -1)
        return;
    if (record.value == 0) {
        SetDownloadItemState(nullptr, queue, key, kDownloadRunning);
        SetRowStatus(key, kDownloadRunning);
        return;
    }
    // Failed with an empty text, because the tip is built below from the result value. The item
    // must be idle before the next start, or the running state would block it.
    FailItem(key, std::wstring());
    StartNextDownload(0);
    const std::wstring text = host.DownloadResultTipText(LOGIC_CMD_START_DOWNLOAD, record.value);
    if (!text.empty())
        ShowTip(255, text);
}

void CVideoDownloadDlg::OnDownloadProgressReply(const LogicCommand& record)
{
    std::uint32_t key = 0;
    if (!EventForThisPage(record, key) || GetDownloadItemState(queue, key) == -1)
        return;
    // Value 0 reports progress, with the amount received so far in the channel field. Value 1
    // reports the end of the file.
    if (record.value == 0) {
        SetDownloadItemState(nullptr, queue, key, kDownloadRunning);
        SetRowStatus(key, kDownloadRunning);
        if (const int row = RowOfKey(key); row >= 0)
            fileList.UpdateProgressCell(row, record.channel);
        SetDownloadItemReceived(queue, key, record.channel);
        RepaintPending();
    } else if (record.value == 1) {
        // The order matters. StopDownload sends its request for a running item, so it has to come
        // before FinishItem, which then replaces the idle state it leaves. The queue is free for
        // the next file after that.
        StopDownload(0, key);
        FinishItem(key);
        StartNextDownload(0);
    }
}

void CVideoDownloadDlg::OnStopDownloadReply(const LogicCommand& record)
{
    std::uint32_t key = 0;
    if (!EventForThisPage(record, key))
        return;
    const int state = GetDownloadItemState(queue, key);
    if (state == -1)
        return;
    // A refused stop is just reported; the item keeps the state it has.
    if (record.value != 0) {
        const std::wstring text = host.DownloadResultTipText(LOGIC_CMD_STOP_DOWNLOAD, record.value);
        if (!text.empty())
            ShowTip(255, text);
        return;
    }
    // Finishing sends a stop too: its answer leaves the finished file finished.
    if (state == kDownloadFinished)
        return;
    // StopDownload has normally set the idle state already; what remains for the answer is mainly
    // to take away the progress cell.
    SetDownloadItemState(nullptr, queue, key, kDownloadIdle);
    SetRowStatus(key, kDownloadIdle);
    if (const int row = RowOfKey(key); row >= 0)
        fileList.RemoveProgressCell(row);
    RepaintPending();
}

// One tick advances the platform copy by one step, so a long file does not hold up the window's
// messages.
void CVideoDownloadDlg::OnTimer(UINT_PTR id)
{
    if (id != kDownloadCopyTimer) {
        CDialog::OnTimer(id);
        return;
    }
    if (!copy.Running())
        return;
    // The key is read before the copy is stopped, as it is needed afterwards to mark the item. An
    // item that is no longer running, or no longer in the queue, ends its copy here.
    const std::uint32_t key = copy.Key();
    if (GetDownloadItemState(queue, key) != kDownloadRunning) {
        copy.Stop();
        return;
    }
    switch (copy.Step()) {
    case CPlatformFileCopy::kProgress:
        if (const int row = RowOfKey(key); row >= 0)
            fileList.UpdateProgressCell(row, static_cast<int>(copy.CopiedKb()));
        SetDownloadItemReceived(queue, key, copy.CopiedKb());
        RepaintPending();
        break;
    case CPlatformFileCopy::kFinished:
        if (const int row = RowOfKey(key); row >= 0)
            fileList.UpdateProgressCell(row, static_cast<int>(copy.CopiedKb()));
        // The copy object is shared by successive platform files, so it is stopped before
        // StartNextDownload may start it again.
        copy.Stop();
        FinishItem(key);
        RepaintPending();
        StartNextDownload(0);
        break;
    case CPlatformFileCopy::kFailed:
        FailItem(key, T(L"Download file error"));
        RepaintPending();
        StartNextDownload(0);
        break;
    case CPlatformFileCopy::kIdle:
        break;
    }
}

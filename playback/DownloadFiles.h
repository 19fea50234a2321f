#pragma once
// The download page's local files: the name a downloaded record gets, the extension a platform
// record's device kind asks for, the text of the size still to download, and the chunked copy of
// a platform record's file that the page's timer drives.

#include <cstdint>
#include <cstdio>
#include <string>

// ".dh", ".hik", ... for the device-kind texts that have one (exact, case-sensitive); ".dad" else.
const wchar_t* VendorExtension(const char* vendorCode, std::size_t size);
// The name with its last extension ".dad" replaced; any other name is left as it is.
std::wstring ReplaceDadExtension(const std::wstring& name, const wchar_t* extension);

// What the generated name is made of, the organisation's texts already in wide form.
struct DownloadNameParts {
    std::wstring departmentLabel;
    int departmentId = 0;
    std::wstring deviceName;
    std::wstring deviceId;
    bool camera = false;       // device type "IPC": the device names its one channel
    std::wstring channelName;  // for other devices
    int channel = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// <dept>(<id>)_<device>(<id>)_<channel>(<n>)_<YYYYmmddHHMMSS>-<YYYYmmddHHMMSS>; a camera's channel
// part is its own name with "(0)".
std::wstring GeneratedDownloadName(const DownloadNameParts& parts);

// "<folder>\<YYYYmmdd of begin>\<stem><ext>" from a save path "<folder>\<stem><ext>"; a stem with
// "default" in it becomes the generated name. The date folder is made when missing. Empty when
// the save path has no folder, the folder cannot be made, or no name results.
std::wstring BuildDownloadPath(const std::wstring& savePath, std::int64_t begin, const DownloadNameParts* parts);

// "Not Finish num:  1.172MB" for 1200 KB: KB below 1024, MB below 1024 * 1024, GB below a
// terabyte; empty for nothing or more.
std::wstring PendingSizeText(const std::wstring& label, std::int64_t kilobytes);

// Copies one file in chunks of at most 2 MiB, one chunk a step, opening and closing both files
// every step so that nothing stays open between the page's timer ticks. The destination is
// written afresh: an older file of that name is replaced, not appended to.
class CPlatformFileCopy {
public:
    static constexpr std::uint32_t kChunkBytes = 2 * 1024 * 1024;

    enum StepResult { kIdle, kProgress, kFinished, kFailed };

    // Starts a copy; false (and nothing running) when the source cannot be opened for reading or
    // either path is too long. sizeKb is the source's length in KB.
    bool Start(const std::string& source, const std::string& destination, std::uint32_t key, std::int64_t& sizeKb);
    // One chunk. kFailed when the source vanished or cannot be read any more: the copy ends.
    // A destination that cannot be opened leaves the chunk for the next step.
    StepResult Step();
    // Ends a copy at once; nothing more is written for it.
    void Stop();

    bool Running() const { return !source.empty(); }
    std::uint32_t Key() const { return key; }
    std::uint32_t CopiedKb() const { return offset / 1024; }

private:
    std::string source;
    std::string destination;
    std::uint32_t offset = 0;
    std::uint32_t copied = 0;
    std::uint32_t key = 0;
    bool started = false;  // the destination was truncated by the first chunk
};

constexpr std::size_t kCopyPathBytes = 511;      // 8-bit paths of the copy
constexpr std::size_t kRequestNameBytes = 1023;  // the local name of the start request, at +304

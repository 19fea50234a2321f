/*
 * Names downloaded recordings, prepares their day folders and copies a file piece by piece.
 * BuildDownloadPath splits a save path at its last backslash and dot and puts the file into a
 * folder named after the day, with a generated name if the leaf contains "default". A copy is set
 * up by Start and driven by repeated calls of Step, each of which opens the files anew and moves
 * at most one chunk. A finished copy keeps its state until Stop or the next Start.
 */
#include "DownloadFiles.h"

#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <vector>
#include <algorithm>

namespace {

struct VendorExtensionEntry {
    const char* vendor;
    const wchar_t* extension;
};
constexpr VendorExtensionEntry kVendorExtensions[] = {
    {"dahua", L".dh"}, {"hik", L".hik"}, {"vl", L".vl"},   {"xm", L".xm"},
    {"bk", L".bk"},    {"qy", L".qy"},   {"tvt", L".tvt"},
};

// Empty when the time has no local form; the callers take that as a failure.
std::wstring LocalStamp(std::int64_t time, const wchar_t* format)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(time), &local))
        return {};
    wchar_t text[32] = {};
    std::wcsftime(text, std::size(text), format, &local);
    return text;
}

// CreateDirectoryW makes one level only, so the parent folder must exist already.
bool FolderReady(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const std::string& path, const wchar_t* mode)
{
    return File(_wfopen(Utf8ToWide(path).c_str(), mode));
}

}  // namespace

const wchar_t* VendorExtension(const char* vendorCode, std::size_t size)
{
    // The code may fill its field without a terminating zero, so the length is bounded by size.
    const std::string text(vendorCode, strnlen(vendorCode, size));
    for (const VendorExtensionEntry& entry : kVendorExtensions)
        if (text == entry.vendor)
            return entry.extension;
    return L".dad";
}

std::wstring ReplaceDadExtension(const std::wstring& name, const wchar_t* extension)
{
    constexpr std::wstring_view kDad = L".dad";
    const std::size_t slash = name.find_last_of(L"\\/");
    const std::size_t dot = name.rfind(L'.');
    // A dot inside a folder's name is no extension, and the ending must match exactly: "a.dad.mp4"
    // and "a.DAD" stay as they are.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ||
        std::wstring_view(name).substr(dot) != kDad)
        return name;
    return name.substr(0, dot) + extension;
}

std::wstring GeneratedDownloadName(const DownloadNameParts& parts)
{
    // A camera goes by its device name and a fixed 0, other sources by channel name and number.
    const std::wstring channelPart =
        parts.camera ? parts.deviceName + L"(0)" : parts.channelName + L"(" + std::to_wstring(parts.channel) + L")";
    const std::wstring begin = LocalStamp(parts.begin, L"%Y%m%d%H%M%S");
    const std::wstring end = LocalStamp(parts.end, L"%Y%m%d%H%M%S");
    if (begin.empty() || end.empty())
        return {};
    return parts.departmentLabel + L"(" + std::to_wstring(parts.departmentId) + L")_" + parts.deviceName + L"(" +
           parts.deviceId + L")_" + channelPart + L"_" + begin + L"-" + end;
}

// For a begin on 5 January 2024, "C:\rec\gate.mp4" becomes "C:\rec\20240105\gate.mp4". An empty
// result means that no path could be made.
std::wstring BuildDownloadPath(const std::wstring& savePath, std::int64_t begin, const DownloadNameParts* parts)
{
    const std::size_t slash = savePath.rfind(L'\\');
    if (savePath.empty() || slash == std::wstring::npos || slash == 0)
        return {};
    const std::wstring leaf = savePath.substr(slash + 1);
    const bool generated = leaf.find(L"default") != std::wstring::npos;
    const std::size_t dot = savePath.rfind(L'.');
    // Only a dot after the last backslash starts an extension.
    const bool hasExtension = dot != std::wstring::npos && dot > slash;
    const std::wstring extension = hasExtension ? savePath.substr(dot) : std::wstring();
    const std::wstring day = LocalStamp(begin, L"%Y%m%d");
    if (day.empty())
        return {};
    const std::wstring folder = savePath.substr(0, slash + 1) + day;
    if (!FolderReady(folder))
        return {};
    // A leaf without an extension leaves the stem empty, so it succeeds only with a generated
    // name.
    std::wstring stem = hasExtension ? savePath.substr(slash + 1, dot - slash - 1) : std::wstring();
    if (generated)
        stem = parts != nullptr ? GeneratedDownloadName(*parts) : std::wstring();
    if (stem.empty())
        return {};
    return folder + L"\\" + stem + extension;
}

std::wstring PendingSizeText(const std::wstring& label, std::int64_t kilobytes)
{
    constexpr std::int64_t kKb = 1024;
    wchar_t size[64] = {};
    // Nothing is shown for an empty size or from 1024 * 1024 * 1024 KB, one terabyte, upwards.
    if (kilobytes <= 0 || kilobytes >= kKb * kKb * kKb)
        return {};
    // The unit changes at each factor of 1024: 1023 gives "1023.000KB" and 1536 gives "1.500MB".
    if (kilobytes < kKb)
        std::swprintf(size, std::size(size), L"%0.3fKB", static_cast<double>(kilobytes));
    else if (kilobytes < kKb * kKb)
        std::swprintf(size, std::size(size), L"%0.3fMB", static_cast<double>(kilobytes) / kKb);
    else
        std::swprintf(size, std::size(size), L"%0.3fGB", static_cast<double>(kilobytes) / (kKb * kKb));
    return label + L"  " + size;
}

bool CPlatformFileCopy::Start(const std::string& from, const std::string& to, std::uint32_t copyKey,
                              std::int64_t& sizeKb)
{
    // A copy under way is given up even if the new request is then refused.
    Stop();
    if (from.empty() || to.empty() || from.size() > kCopyPathBytes || to.size() > kCopyPathBytes)
        return false;
    // Read-only: a record the platform keeps write-protected must still be copied.
    File file = Open(from, L"rb");
    if (!file)
        return false;
    // The file is opened here only to be measured; Step opens it again for each chunk.
    std::fseek(file.get(), 0, SEEK_END);
    const long length = std::ftell(file.get());
    if (length < 0)
        return false;
    // Whole kilobytes, rounded down: 1535 bytes count as 1.
    sizeKb = length / 1024;
    source = from;
    destination = to;
    key = copyKey;
    return true;
}

CPlatformFileCopy::StepResult CPlatformFileCopy::Step()
{
    if (!Running())
        return kIdle;
    File in = Open(source, L"rb");
    if (!in || std::fseek(in.get(), 0, SEEK_END) != 0) {
        Stop();
        return kFailed;
    }
    const long size = std::ftell(in.get());
    // The size is taken anew at each step. A source that shrank below what was already read fails,
    // and one that grew is copied to its new end.
    if (size < 0 || static_cast<std::uint64_t>(size) < offset) {
        Stop();
        return kFailed;
    }
    // An empty source gives a chunk of 0, which still creates the destination and finishes.
    const std::uint32_t chunk = std::min<std::uint64_t>(static_cast<std::uint64_t>(size) - offset, kChunkBytes);
    std::vector<char> buffer(chunk);
    std::fseek(in.get(), static_cast<long>(offset), SEEK_SET);
    const std::size_t got = chunk > 0 ? std::fread(buffer.data(), 1, chunk, in.get()) : 0;
    in.reset();
    if (got != chunk) {
        Stop();
        return kFailed;
    }
    // The first successful open empties an old destination; later ones append to it.
    File out = Open(destination, started ? L"ab" : L"wb");
    // Nothing has advanced yet, so the next step reads the same chunk and tries the destination
    // again.
    if (!out)
        return kProgress;
    started = true;
    const std::size_t written = chunk > 0 ? std::fwrite(buffer.data(), 1, chunk, out.get()) : 0;
    out.reset();
    // After a short write the next step goes on from the bytes that were taken.
    offset += static_cast<std::uint32_t>(written);
    copied += static_cast<std::uint32_t>(written);
    if (static_cast<std::uint64_t>(size) == copied)
        return kFinished;
    return kProgress;
}

// Only the state is reset; a partly written destination stays on disk.
void CPlatformFileCopy::Stop()
{
    source.clear();
    destination.clear();
    offset = 0;
    copied = 0;
    key = 0;
    started = false;
}

/*
 * Moves a channel's presets and cruise document between memory and disk. Both readers share one
 * bounded read that tells a missing file from one that cannot be read, and both turn the missing
 * one into an empty result, the cruise reader also creating the file. Both writers build the
 * complete bytes in memory first and hand them over in one piece.
 */
#include "devices/PtzFiles.h"

#include <cstdio>
#include <string>
#include <vector>

#include "win/Files.h"
#include "win/WholeFile.h"

namespace {

// More than 128 whole entries, so a file padded with junk still gives all of them.
constexpr std::size_t kPresetFileLimit = 64 * 1024;

// Bytes past the limit are dropped without an error. The attributes are asked for only after a
// failed open, so a file that exists but cannot be opened gives false with missing still false.
bool ReadUpTo(const CString& path, std::size_t limit, std::string& bytes, bool& missing)
{
    bytes.clear();
    missing = false;
    FILE* file = _wfopen(path.GetString(), L"rb");
    if (file == nullptr) {
        missing = GetFileAttributesW(path.GetString()) == INVALID_FILE_ATTRIBUTES;
        return false;
    }
    std::vector<char> buffer(limit);
    const std::size_t got = std::fread(buffer.data(), 1, limit, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bytes.assign(buffer.data(), got);
    return !failed;
}

bool WriteAll(const CString& path, const void* data, std::size_t size)
{
    return WriteWholeFile(path.GetString(), std::string_view(static_cast<const char*>(data), size));
}

}  // namespace

bool ReadPresetFile(const CString& path, std::map<int, tagPresetEntry>& presets)
{
    presets.clear();
    std::string bytes;
    bool missing = false;
    if (!ReadUpTo(path, kPresetFileLimit, bytes, missing))
        return missing;
    presets = ReadPresetRecords(bytes.data(), bytes.size());
    return true;
}

bool WritePresetFile(const CString& path, const std::map<int, tagPresetEntry>& presets)
{
    const std::string bytes = PresetRecordsBytes(presets);
    return WriteAll(path, bytes.data(), bytes.size());
}

bool ReadCruiseFile(const CString& path, XMLCruiseConfig& document)
{
    std::string bytes;
    bool missing = false;
    if (!ReadUpTo(path, XML_CRUISE_TEXT_SIZE, bytes, missing)) {
        document.LoadFromText("");
        return missing && WriteAll(path, "", 0);
    }
    // The text ends at its first zero or at the file's 7168th byte, whichever comes first.
    const std::string text(bytes.c_str());
    if (document.LoadFromText(text.c_str()) != 0)
        document.LoadFromText("");
    return true;
}

int WriteCruiseFile(const CString& path, XMLCruiseConfig& document)
{
    // The zeros set here become the file's padding, as the buffer's whole size is written and not
    // just the printed length.
    std::vector<char> buffer(XML_CRUISE_TEXT_SIZE, 0);
    int counter = 0;
    const int printed = document.SaveToBuffer(buffer.data(), &counter);
    if (printed != 0)
        return printed;
    return WriteAll(path, buffer.data(), buffer.size()) ? 0 : -1;
}

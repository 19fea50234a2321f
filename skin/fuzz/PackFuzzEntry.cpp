/*
 * Feeds arbitrary bytes to the pack reader and traps when it breaks a promise. The input is
 * written to a file and read entry by entry, with each length and pointer checked against the file
 * size. If the reader got to the end, the entries are written to a second pack, which must read
 * back equal. Ordinary refusals return 0; a trap marks a finding.
 */
#include "PackFuzzEntry.h"

#include "BitmapPackFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A folder of this process's own for the packs under test.
const std::string& FuzzPackFolder()
{
    // The lambda runs once per process. mkdtemp replaces the X characters in pattern itself, so
    // the string returned is the name of the new folder.
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/vela-pack-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

struct FuzzedPackEntry {
    std::string name;
    std::vector<std::uint8_t> data;
    bool operator==(const FuzzedPackEntry&) const = default;
};

// Every entry the reader hands out, each inside the file, its name ending within the entry;
// whether the reading came to the end.
std::vector<FuzzedPackEntry> ReadFuzzedPack(const std::string& path, std::size_t fileSize, bool& whole)
{
    std::vector<FuzzedPackEntry> entries;
    CBitmapPackFile pack;
    whole = false;
    if (!pack.Open(CString(std::wstring(path.begin(), path.end()).c_str()), TRUE))
        return entries;
    int nameLength = 0, dataLength = 0;
    const char* name = nullptr;
    const BYTE* data = nullptr;
    while (pack.ReadNextEntry(nameLength, dataLength, name, data)) {
        const std::size_t at = pack.OffsetOf(data);
        // The offset is compared before the subtraction, because fileSize - at would wrap round
        // for an offset past the end.
        if (nameLength < 0 || dataLength < 0 || at > fileSize || static_cast<std::size_t>(dataLength) > fileSize - at)
            __builtin_trap();
        // The name is turned into a string below by looking for its NUL, so that NUL has to lie
        // within the stated length.
        if (nameLength > 0 && std::memchr(name, '\0', static_cast<std::size_t>(nameLength)) == nullptr)
            __builtin_trap();
        entries.push_back({std::string(name), std::vector<std::uint8_t>(data, data + dataLength)});
    }
    whole = pack.AtEnd() != FALSE;
    return entries;
}

}  // namespace

int PackFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzPackFolder() + "/Bmp.ini";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        std::abort();
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    bool whole = false;
    const std::vector<FuzzedPackEntry> entries = ReadFuzzedPack(path, size, whole);
    // A pack that stopped early has passed the bounds checks, but has no complete content to
    // compare.
    if (!whole)
        return 0;
    // A whole pack written again from what was read reads back the same.
    const std::string copy = FuzzPackFolder() + "/Copy.ini";
    CBitmapPackFile writer;
    if (!writer.Open(CString(std::wstring(copy.begin(), copy.end()).c_str()), FALSE))
        return 0;
    // The length counts the NUL: "abc" is written with 4. An entry read with name length 0 is
    // written with length 1, and still compares equal because only the name's text is kept.
    for (const FuzzedPackEntry& entry : entries)
        if (!writer.WriteEntry(entry.name.c_str(), static_cast<int>(entry.name.size()) + 1, entry.data.data(),
                               static_cast<int>(entry.data.size())))
            return 0;
    // The copy has to be closed before it is measured and read, as the new pack is complete only
    // then.
    if (!writer.Close())
        return 0;
    bool copyWhole = false;
    std::FILE* written = std::fopen(copy.c_str(), "rb");
    if (!written)
        __builtin_trap();
    std::fseek(written, 0, SEEK_END);
    const long copySize = std::ftell(written);
    std::fclose(written);
    if (ReadFuzzedPack(copy, static_cast<std::size_t>(copySize), copyWhole) != entries || !copyWhole)
        __builtin_trap();
    return 0;
}

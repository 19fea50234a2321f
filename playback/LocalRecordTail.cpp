/*
 * Reads the last 36 bytes of a file, sorts the file by the four-byte mark they start with, and
 * maps the outcome to a play kind. ReadRecordTail runs first, since PlayKindOfTail needs its
 * result and, for a recording, the kind it filled in.
 */
#include "LocalRecordTail.h"

#include "win/Files.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr long kTailBytes = 36;
constexpr int kDefaultRecordKind = 8;

// Closes the file on each return of ReadRecordTail; unique_ptr does not call it for a null
// pointer.
struct TailFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int ReadRecordTail(const std::wstring& path, std::int32_t& recordKind)
{
    const std::unique_ptr<std::FILE, TailFileCloser> file(_wfopen(path.c_str(), L"rb"));
    if (!file)
        return kTailUnreadable;
    unsigned char tail[kTailBytes] = {};
    // The seek fails when the file is shorter than 36 bytes, an empty one included.
    if (std::fseek(file.get(), -kTailBytes, SEEK_END) != 0 ||
        std::fread(tail, 1, kTailBytes, file.get()) != static_cast<std::size_t>(kTailBytes))
        return kTailShort;
    if (std::memcmp(tail, "DCR\0", 4) == 0) {
        // Little-endian: bytes 08 00 00 00 give 8. The top byte is made unsigned first, so its
        // shift cannot overflow an int.
        recordKind = static_cast<std::int32_t>(tail[8] | (tail[9] << 8) | (tail[10] << 16) |
                                               (static_cast<std::uint32_t>(tail[11]) << 24));
        return kTailRecording;
    }
    if (std::memcmp(tail, "SZ\0\0", 4) == 0)
        return kTailTalkSaid;
    if (std::memcmp(tail, "DZ\0\0", 4) == 0)
        return kTailTalkHeard;
    return kTailForeign;
}

int PlayKindOfTail(int tailResult, std::int32_t recordKind)
{
    switch (tailResult) {
    case kTailRecording:
        return recordKind;
    case kTailTalkSaid:
        return 3;
    case kTailTalkHeard:
        return 4;
    default:
        return kDefaultRecordKind;
    }
}

int PlayerTypeOfRecordKind(int recordKind)
{
    constexpr struct {
        int kind;
        int type;
    } kTypes[] = {{1, 1}, {2, 2}, {8, 3}, {9, 11}, {10, 12}, {11, 15}, {12, 17}};
    for (const auto& entry : kTypes)
        if (entry.kind == recordKind)
            return entry.type;
    return 0;
}

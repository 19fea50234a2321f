#pragma once
// The 36-byte tail of the program's local files, which tells recordings ("DCR", with the device
// kind that recorded them) from voice-talk files ("SZ" what was said, "DZ" what came back), and
// the media player's type for a recording's kind.

#include <cstdint>
#include <string>

enum RecordTailResult : int {
    kTailUnreadable = -3,  // the file does not open for reading
    kTailForeign = -2,
    kTailShort = -1,
    kTailRecording = 0,
    kTailTalkSaid = 1,
    kTailTalkHeard = 2,
};

// recordKind is set for a recording only.
int ReadRecordTail(const std::wstring& path, std::int32_t& recordKind);

// The kind a file is played as: a recording's own, 3 and 4 for the two talk files, and the
// default kind 8 for every file without a known tail (never the previous file's).
int PlayKindOfTail(int tailResult, std::int32_t recordKind);

// The media player's type for a record kind; 0 for kinds it has no type of its own for.
int PlayerTypeOfRecordKind(int recordKind);

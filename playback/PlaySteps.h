#pragma once
// The steps of playing a device record that the playback page and the slice-analysis page take
// alike for their windows: whether a window may start a record and which, the start request 502,
// the identity a reply carries, the file an end report names, the speed steps and the operation
// log of a start or a stop.

#include <cstdint>
#include <string>

#include "PlaybackHost.h"
#include "WindowPlayState.h"
#include "corvex/LogicCommand.h"

// Whether a stopped or paused window (with a window to play in) may start a record, and which:
// the file asked for, else the list's first. 0 with the entry; otherwise the number of the tip
// that says why (5 no window, 16 already playing, 10 no such file), or -1 for an empty list,
// which says nothing.
int CheckPlayStart(const tagWindowPlayState& state, bool hasWindow, int fileId, tagWindowRecordFile& entry);

// The start request 502 of a record of the window's channel in the window with that handle, at
// start (0: the file's beginning); a slice request opens the slice windows' short play.
LogicCommand MakePlayRequest(int requestId, const tagWindowRecordFile& entry, std::int32_t windowHandle,
                             const tagWindowPlayState& state, std::int64_t start, bool slice);

// A reply to 502 names its request and the low 16 bits of the file id.
int ReplyRequestId(const LogicCommand& reply);
int ReplyFileId(const LogicCommand& reply);

// The list's file whose id ends in the 16 bits an end report names; the current file when it is
// that one or no file is.
int EndedFileId(const tagWindowPlayState& state, int reportedFileId);

// A speed change one step faster (+1) or slower (-1) leaves a frame step for the speed it
// interrupted; false when the speed cannot go further that way. The caller then changes the
// speed and counts the step.
bool PrepareSpeedChange(tagWindowPlayState& state, int savedSpeed, int direction);
// A frame step keeps the speed it interrupts, once.
void EnterFrameStep(tagWindowPlayState& state, int& savedSpeed);

// Where the picture of the window's current file stands, from a progress report or a seek; a
// report of another file says nothing about it.
void NotePlayedTime(tagWindowPlayState& state, int fileId, std::int64_t time);
// Where a paused device record goes on when it is played again: where its picture stood, since
// a new play request starts the file over; 0 (the file's beginning) when that is not known.
std::int64_t PausedResumeTime(const tagWindowPlayState& state);

// The operation-log record of a start (LOGIC_CMD_LOG_START_PLAYBACK) or a stop of the window's
// channel: the device and channel by name, the result and the record file's name; posted.
void PostPlaybackLog(IPlaybackHost& host, int code, const tagWindowPlayState& state, const std::wstring& fileName,
                     int result);

#pragma once
// The rules of the local-recording page's player that need no window: which buttons each state
// enables, the speed and position texts of the status line, which files can be snapshotted and
// the name a snapshot gets.

#include <array>
#include <ctime>
#include <functional>
#include <string>

// What the player does: nothing open (or the open failed), playing, paused, stopped or ended.
enum LocalPlayState : int {
    kLocalPlayNone = 0,
    kLocalPlayPlaying = 1,
    kLocalPlayPaused = 2,
    kLocalPlayStopped = 3,
};

// The play kinds of the two voice-talk files ("SZ" said, "DZ" heard); recordings play as their
// own record kind.
constexpr int kLocalKindTalkSaid = 3;
constexpr int kLocalKindTalkHeard = 4;

// The buttons the state rows switch, in the order of the rows' columns.
enum LocalPlayerButton : int {
    kLfButtonPlay,  // Play and PlayAll together
    kLfButtonStop,
    kLfButtonPause,
    kLfButtonFast,
    kLfButtonSlow,
    kLfButtonFrameBack,
    kLfButtonFrameForward,
    kLfButtonSnapshot,
    kLfButtonSlider,
    kLfButtonCount,
};
using LocalButtonStates = std::array<bool, kLfButtonCount>;

// The rows: 1 page created, 2 video playing, 3 stopped or ended, 4 paused, 5 talk file playing,
// 6 picture shown, 7 frame step; then the speed limits and the paused talk file adjust them. A row
// outside 1..7 enables nothing.
LocalButtonStates LocalButtonRow(int row, int speedStep, int playState, int playKind);

// How many times faster or slower a speed step plays in the status line; 0 for normal speed.
int LocalSpeedMultiplier(int speedStep);
// The status line's speed part: the speed, or at normal speed the last frame step's direction
// (marker +1 forward, -1 back). Every text is translated before it is formatted.
std::wstring LocalSpeedText(int speedStep, int frameMarker,
                            const std::function<std::wstring(const wchar_t*)>& translate);
// speed, five spaces, "frame/frames", five spaces, "hh:mm:ss/hh:mm:ss" of played (hours modulo 24)
// and total seconds.
std::wstring LocalStatusText(const std::wstring& speed, unsigned frame, unsigned frames, unsigned played,
                             unsigned total);

// Only recordings of these kinds can be snapshotted (not talk files, not kind 10).
bool CanSnapshotPlayKind(int playKind);
// <name of the file up to its last '_'>_<HHMMSS of now>.bmp; false for a path without a folder or
// a name without '_' after its first character.
bool LocalSnapshotName(const std::wstring& currentFile, const std::tm& now, std::wstring& name);

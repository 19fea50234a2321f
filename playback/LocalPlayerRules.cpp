/*
 * Rule tables and text formatting for the local player, with no state kept between calls. The
 * button states start from a fixed row and are then adjusted by speed step, play state and play
 * kind, so the adjustments win over the table. For the status line the speed text is made first
 * and handed, already translated, to the function that adds the counters. A snapshot's name is
 * made from the playing file's name and a clock time.
 */
#include "LocalPlayerRules.h"

#include <cwchar>
#include <iterator>

namespace {

// Play/PlayAll, Stop, Pause, Fast, Slow, FrameBackward, FrameForward, Snapshot, slider.
constexpr bool kRows[7][kLfButtonCount] = {
    {true, false, false, false, false, false, false, false, false},  // page created
    {false, true, true, true, true, true, true, true, true},         // video playing
    {true, false, false, false, false, false, false, false, false},  // stopped, ended
    {true, true, false, false, false, true, true, true, true},       // paused
    {false, true, true, false, false, false, false, false, true},    // talk file playing
    {true, true, false, false, false, false, false, false, false},   // picture shown
    {true, true, true, false, false, true, true, true, false},       // frame step
};

// Speed steps run from -4 to 4 with 0 as normal speed; at either end the button that would go
// further is switched off.
constexpr int kFastest = 4;
constexpr int kSlowest = -4;

}  // namespace

LocalButtonStates LocalButtonRow(int row, int speedStep, int playState, int playKind)
{
    LocalButtonStates states{};
    // Rows count from 1, so row 7 reads kRows[6]. A row outside the table returns here, before the
    // adjustments below could switch Play on.
    if (row < 1 || row > static_cast<int>(std::size(kRows)))
        return states;
    for (int button = 0; button < kLfButtonCount; ++button)
        states[static_cast<std::size_t>(button)] = kRows[row - 1][button];
    if (speedStep == kFastest)
        states[kLfButtonFast] = false;
    if (speedStep == kSlowest)
        states[kLfButtonSlow] = false;
    // Back to normal speed is a press of Play.
    if (speedStep != 0 && playState == kLocalPlayPlaying)
        states[kLfButtonPlay] = true;
    // Row 4 enables these three for paused video; a talk file keeps only Play, Stop and the slider
    // from it.
    if (playState == kLocalPlayPaused && (playKind == kLocalKindTalkSaid || playKind == kLocalKindTalkHeard)) {
        states[kLfButtonFrameBack] = false;
        states[kLfButtonFrameForward] = false;
        states[kLfButtonSnapshot] = false;
    }
    return states;
}

// The result is the step's size plus one with the sign dropped: 3 and -3 both give 4.
// LocalSpeedText puts the direction back through its wording.
int LocalSpeedMultiplier(int speedStep)
{
    switch (speedStep) {
    case -4:
    case 4:
        return 5;
    case -3:
    case 3:
        return 4;
    case -2:
    case 2:
        return 3;
    case -1:
    case 1:
        return 2;
    default:
        return 0;
    }
}

std::wstring LocalSpeedText(int speedStep, int frameMarker,
                            const std::function<std::wstring(const wchar_t*)>& translate)
{
    const int multiplier = LocalSpeedMultiplier(speedStep);
    wchar_t text[128] = {};
    if (speedStep > 0) {
        // Only step 4 gets a multiplier above 4, so step 3 shows as 4X and step 4 as the fixed
        // text.
        if (multiplier > 4)
            return translate(L"Speed MAX");
        // The translated text is itself the format, so a translation has to keep the one %d.
        swprintf(text, std::size(text), translate(L"Speed %dX").c_str(), multiplier);
        return text;
    }
    if (speedStep < 0) {
        if (multiplier > 4)
            return translate(L"Speed MIN");
        swprintf(text, std::size(text), translate(L"Speed -%d").c_str(), multiplier);
        return text;
    }
    // Reached at step 0 only, so a frame marker that is still set does not hide a speed.
    if (frameMarker == 1)
        return translate(L"FrameForward");
    if (frameMarker == -1)
        return translate(L"FrameBackward");
    return translate(L"Normal speed");
}

std::wstring LocalStatusText(const std::wstring& speed, unsigned frame, unsigned frames, unsigned played,
                             unsigned total)
{
    wchar_t text[160] = {};
    // For 90061 seconds the played part shows 01:01:01 and the total part 25:01:01.
    swprintf(text, std::size(text), L"%ls     %u/%u     %02u:%02u:%02u/%02u:%02u:%02u", speed.c_str(), frame, frames,
             played / 3600 % 24, played / 60 % 60, played % 60, total / 3600, total / 60 % 60, total % 60);
    return text;
}

bool CanSnapshotPlayKind(int playKind)
{
    switch (playKind) {
    case 1:
    case 2:
    case 8:
    case 9:
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

bool LocalSnapshotName(const std::wstring& currentFile, const std::tm& now, std::wstring& name)
{
    // A file chosen in the open dialog may name its folders either way.
    const std::size_t slash = currentFile.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return false;
    const std::wstring file = currentFile.substr(slash + 1);
    // The last underscore counts: cam_1_101500.mp4 at 14:30:05 becomes cam_1_143005.bmp, without
    // folder or old extension. name is written only on success.
    const std::size_t underscore = file.rfind(L'_');
    if (underscore == std::wstring::npos || underscore == 0)
        return false;
    wchar_t clock[16] = {};
    if (std::wcsftime(clock, std::size(clock), L"%H%M%S", &now) == 0)
        return false;
    name = file.substr(0, underscore) + L"_" + clock + L".bmp";
    return true;
}

/*
 * Turns key frames from a control keyboard into calls on the host. OnBoardData queues the frames
 * and passes them one at a time through Execute, which checks length and lock state, to
 * RunCommand. Digit keys collect in a list that a later command key joins into a number, and mode
 * keys decide what start, pause and stop will act on. The digits and the mode therefore carry over
 * from frame to frame.
 */
#include "users/BoardCommands.h"

#include "win/User.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>

namespace {

constexpr BYTE kDigit = 0x01;
constexpr BYTE kSplit = 0x13;
constexpr BYTE kOpenChannel = 0x14;
constexpr BYTE kSelectWindow = 0x15;
constexpr BYTE kTaskMode = 0x16;
constexpr BYTE kStart = 0x17;
constexpr BYTE kPause = 0x18;
constexpr BYTE kStop = 0x19;
constexpr BYTE kAlarmTaskMode = 0x1B;
constexpr BYTE kLock = 0x1E;
constexpr BYTE kCloseAll = 0x20;
constexpr BYTE kFullScreen = 0x21;
constexpr BYTE kAlarmCentre = 0x22;
constexpr BYTE kElectronicMap = 0x23;
constexpr BYTE kPtzMoveFirst = 0xD0;
constexpr BYTE kPtzMoveLast = 0xD7;
constexpr BYTE kLensFirst = 0xD8;
constexpr BYTE kLensLast = 0xDD;
constexpr BYTE kPreset = 0xDE;
constexpr BYTE kTourMode = 0xDF;

constexpr int kPtzMove = 601;
constexpr int kPtzLens = 602;
constexpr int kPtzPreset = 603;

// The rows must stay in ascending order, because the first one whose upTo reaches the number is
// taken.
struct SplitRow {
    int upTo;
    UINT command;
};
// The 10-pane layout (4722) is never chosen from the keyboard.
constexpr SplitRow kSplitRows[] = {{1, 4717},  {4, 4718},  {6, 4719},  {8, 4720},  {9, 4721},  {13, 4723},
                                   {16, 4724}, {20, 4725}, {25, 4726}, {36, 4727}, {64, 4728}, {100, 4729}};

struct LensRow {
    int subCode;
    int value;
};
// Indexed by the key code less kLensFirst, so the six rows must match the codes 0xD8 to 0xDD; 0xDA
// gives row 2, which is {1, 2}.
constexpr LensRow kLensRows[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}};

}  // namespace

// Picks the smallest listed layout that holds the number: 5 gives 4719, the one for up to 6. Zero,
// negative numbers and anything above 100 give 4717.
UINT SplitCommandForNumber(int number)
{
    for (const SplitRow& row : kSplitRows)
        if (number <= row.upTo)
            return row.command;
    return 4717;
}

void CBoardCommands::OnBoardData()
{
    host.ClearBoardNotice(WM_BOARD_DATA);
    for (std::vector<BYTE>& frame : host.TakeBoardFrames())
        batch.push_back(std::move(frame));
    // A command may run a message loop of its own and bring control back here. The nested call
    // just leaves its frames in the queue, and the outer loop runs them in order after the current
    // command.
    if (running)
        return;
    running = true;
    while (!batch.empty()) {
        // The frame is taken out of the queue before it runs, as a nested call may add to the
        // queue meanwhile.
        const std::vector<BYTE> frame = std::move(batch.front());
        batch.pop_front();
        Execute(frame);
    }
    running = false;
}

// Discards waiting frames and half-typed digits; the keypad mode stays as it was.
void CBoardCommands::OnBoardIdle()
{
    host.ClearBoardNotice(WM_BOARD_IDLE);
    host.DropBoardFrames();
    digits.clear();
}

void CBoardCommands::Execute(const std::vector<BYTE>& frame)
{
    // Byte 1 is the command and byte 2 its value, so a shorter frame cannot be read.
    if (frame.size() < 3)
        return;
    // Frames queued before the screen was locked find it locked: only the lock key runs then.
    if (frame[1] != kLock && host.IsScreenLocked())
        return;
    RunCommand(frame[1], frame[2]);
}

// Without digits the number is left alone, so callers see the -1 they set beforehand. The entries
// 1 and 2 join to 12.
void CBoardCommands::TakeKeypadNumber(int& number) const
{
    if (digits.empty())
        return;
    std::string joined;
    for (const std::string& digit : digits)
        joined += digit;
    // Read as a decimal number: a sign, then digits up to the first other character, held to the
    // int range.
    std::size_t at = 0;
    const bool negative = !joined.empty() && joined[0] == '-';
    if (negative)
        at = 1;
    long long value = 0;
    // Holding the value at INT_MAX + 1 prevents overflow however many digits there are, and still
    // lets a negative number reach INT_MIN; the clamp brings a positive one back to INT_MAX.
    for (; at < joined.size() && joined[at] >= '0' && joined[at] <= '9'; ++at)
        value = std::min<long long>(value * 10 + (joined[at] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    number = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void CBoardCommands::SelectSplitByNumber(int number)
{
    host.ApplySplitCommand(SplitCommandForNumber(number));
}

void CBoardCommands::ControlByMode(int mode, int action, int number)
{
    // This also covers the -1 that means no digits were typed.
    if (number <= 0)
        return;
    // Action is 0 for start, 1 for pause and 2 for stop. Pause has an effect for monitor tasks
    // alone.
    switch (mode) {
    case MonitorTask:
        host.ControlTask(action, number);
        break;
    case AlarmTask:
        if (action != 1)
            host.SwitchAlarmTask(action, number);
        break;
    case PtzTour:
        if (action != 1 && host.IsSelectedWindowStreamActive()) {
            host.HoldTaskForTour(number);
            host.StartStopTour(number, action);
        }
        break;
    default:
        break;
    }
}

void CBoardCommands::CloseAllDialogs()
{
    // The flag stays set until the alarms have been stopped too, so the host can tell this sweep
    // from a dialog closed by hand.
    host.SetClosingDialogs(true);
    // Collected first: closing one dialog may destroy others, which are then skipped.
    std::vector<HWND> dialogs;
    EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            // #32770 is the system's window class for dialogs. Sixteen characters are enough,
            // since a longer class name is cut and cannot match.
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (IsWindowVisible(window) && std::wcscmp(className, L"#32770") == 0)
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogs));
    for (HWND window : dialogs)
        if (IsWindow(window) && IsWindowVisible(window))
            SendMessageW(window, WM_CLOSE, 0, 0);
    host.StopAllAlarms();
    host.SetClosingDialogs(false);
}

// Leaving the switch by break clears the digits at the end, while return keeps them. Digit keys,
// mode keys and unknown keys return.
void CBoardCommands::RunCommand(BYTE command, BYTE value)
{
    int number = -1;
    switch (command) {
    case kDigit: {
        // In a keypad mode only the last digit counts.
        if (keypadMode != None)
            digits.clear();
        if (digits.size() < kDigitLimit) {
            char text[8];
            // The value is printed as a signed byte, so 0xFF enters the list as -1.
            std::snprintf(text, sizeof text, "%d", static_cast<signed char>(value));
            digits.emplace_back(text);
        }
        return;
    }
    case kTaskMode:
        keypadMode = MonitorTask;
        return;
    case kAlarmTaskMode:
        keypadMode = AlarmTask;
        return;
    case kTourMode:
        keypadMode = PtzTour;
        return;
    case kSplit:
        TakeKeypadNumber(number);
        // With no digits typed the layout stays as it is.
        if (number >= 0)
            SelectSplitByNumber(number);
        break;
    case kOpenChannel:
        TakeKeypadNumber(number);
        host.OpenVideoById(number);
        break;
    case kSelectWindow:
        TakeKeypadNumber(number);
        host.SelectWindowByNumber(number);
        break;
    case kStart:
    case kPause:
    case kStop:
        TakeKeypadNumber(number);
        // Stop without a mode closes the selected window; ControlByMode then finds no matching
        // case and does nothing.
        if (command == kStop && keypadMode == None)
            host.CloseSelectedWindow();
        ControlByMode(keypadMode, command - kStart, number);
        // A mode lasts for one start, pause or stop and has to be chosen again.
        keypadMode = None;
        break;
    case kLock:
        if (host.IsScreenLocked())
            host.ShowQuitDialog();
        else
            host.LockScreen();
        break;
    case kCloseAll:
        CloseAllDialogs();
        break;
    case kFullScreen:
        host.ToggleFullScreen();
        break;
    case kAlarmCentre:
        host.OpenAlarmCentre();
        break;
    case kElectronicMap:
        host.OpenElectronicMap();
        break;
    case kPreset:
        TakeKeypadNumber(number);
        // The clamp turns a missing number, -1, into preset 1, and 300 into 128.
        host.SendPtzToSelectedWindow(1, std::clamp(number, 1, 128), kPtzPreset);
        break;
    default:
        if (command >= kPtzMoveFirst && command <= kPtzMoveLast) {
            // The codes 0xD0 to 0xD7 become the directions 1 to 8, with the frame's value passed
            // along.
            host.SendPtzToSelectedWindow(command - kPtzMoveFirst + 1, value, kPtzMove);
        } else if (command >= kLensFirst && command <= kLensLast) {
            const LensRow& row = kLensRows[command - kLensFirst];
            host.SendPtzToSelectedWindow(row.subCode, row.value, kPtzLens);
        } else {
            // Unknown keys leave the digits for the next command.
            return;
        }
        break;
    }
    digits.clear();
}

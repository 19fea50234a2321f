#pragma once
// The serial control keyboard's command interpreter, run by the log window on the GUI thread: the
// frames the keyboard's reader queued (byte 1 the command, byte 2 the value), the digit buffer
// the number keys fill, and the keypad mode that says what start, pause and stop act on.

#include "users/BoardHost.h"

#include <deque>
#include <string>
#include <vector>

// The screen-division command a keyed number chooses (4717 for 1 pane .. 4729 for 100).
UINT SplitCommandForNumber(int number);

class CBoardCommands {
public:
    enum KeypadMode { None = 0, MonitorTask = 1, AlarmTask = 2, PtzTour = 3 };
    // Digit keys kept at most; more are dropped.
    static constexpr std::size_t kDigitLimit = 32;

    explicit CBoardCommands(IBoardHost& host) : host(host) {}

    // WM_BOARD_DATA: runs every frame queued so far, in order. A command may run a modal window
    // (the unlock dialog), whose loop can deliver the next WM_BOARD_DATA: that call only adds its
    // frames behind the ones still waiting, so the order holds.
    void OnBoardData();
    // WM_BOARD_IDLE: the keyboard was idle for an hour; what was queued and keyed is forgotten.
    void OnBoardIdle();
    void Execute(const std::vector<BYTE>& frame);

    // The keyed number (digits joined, read as a decimal number held to the int range); `number`
    // is left alone when nothing was keyed.
    void TakeKeypadNumber(int& number) const;
    void SelectSplitByNumber(int number);
    void ControlByMode(int mode, int action, int number);
    // Closes every visible dialog box of the program, then confirms all alarms.
    void CloseAllDialogs();

    int Mode() const { return keypadMode; }
    const std::vector<std::string>& Digits() const { return digits; }

private:
    void RunCommand(BYTE command, BYTE value);

    IBoardHost& host;
    std::vector<std::string> digits;
    int keypadMode = None;
    std::deque<std::vector<BYTE>> batch;
    bool running = false;
};

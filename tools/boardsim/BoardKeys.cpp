/*
 * Turns typed keys into five-byte keyboard frames and provides the pseudo-terminal and INI
 * settings through which another program receives them. One table drives both the frames and the
 * printed key map, so a new command key needs only a new row. The caller opens the terminal first,
 * because its slave path is what gets written as COM1, and keeps the earlier "Board" value to hand
 * back when restoring.
 */
#include "BoardKeys.h"

#include "win/Profile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace boardsim {

constexpr std::uint8_t kStartByte = 0xA8;
constexpr std::uint8_t kTrailer = 0x5A;
constexpr std::uint8_t kPtzSpeed = 4;

const std::vector<KeyCommand>& KeyTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<KeyCommand> table = {
        {'d', 0x13, 0, "screen division (the digits: 1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64 or 100 panes)"},
        {'o', 0x14, 0, "open the channel or camera whose id the digits give"},
        {'s', 0x15, 0, "select the pane the digits give"},
        {'t', 0x16, 0, "task mode: then a digit and g, p or x"},
        {'a', 0x1B, 0, "alarm-task mode: then a digit and g or x"},
        {'r', 0xDF, 0, "tour mode: then a digit and g or x"},
        {'g', 0x17, 0, "start (the mode's task, alarm task or tour)"},
        {'p', 0x18, 0, "pause or resume a task"},
        {'x', 0x19, 0, "stop; without a mode, close the selected pane"},
        {'l', 0x1E, 0, "lock the screen; when locked, the unlock dialog"},
        {'c', 0x20, 0, "close every dialog box and confirm all alarms"},
        {'f', 0x21, 0, "full screen"},
        {'A', 0x22, 0, "alarm centre"},
        {'M', 0x23, 0, "electronic map"},
        {'I', 0xD0, kPtzSpeed, "PTZ move 1"},
        {'K', 0xD1, kPtzSpeed, "PTZ move 2"},
        {'J', 0xD2, kPtzSpeed, "PTZ move 3"},
        {'L', 0xD3, kPtzSpeed, "PTZ move 4"},
        {'U', 0xD4, kPtzSpeed, "PTZ move 5"},
        {'O', 0xD5, kPtzSpeed, "PTZ move 6"},
        {'N', 0xD6, kPtzSpeed, "PTZ move 7"},
        {'B', 0xD7, kPtzSpeed, "PTZ move 8"},
        {'+', 0xD8, 0, "lens 1, 1"},
        {'-', 0xD9, 0, "lens 2, 1"},
        {'[', 0xDA, 0, "lens 1, 2"},
        {']', 0xDB, 0, "lens 2, 2"},
        {'{', 0xDC, 0, "lens 1, 3"},
        {'}', 0xDD, 0, "lens 2, 3"},
        {'P', 0xDE, 0, "go to the preset the digits give"},
    };
    return table;
}

std::optional<std::array<std::uint8_t, 5>> FrameForKey(char key)
{
    // Digits share one command and differ only in the value, so they need no rows: '7' gives A8 01
    // 07 00 5A.
    if (key >= '0' && key <= '9')
        return std::array<std::uint8_t, 5>{kStartByte, 0x01, static_cast<std::uint8_t>(key - '0'), 0, kTrailer};
    for (const KeyCommand& entry : KeyTable())
        if (entry.key == key)
            return std::array<std::uint8_t, 5>{kStartByte, entry.command, entry.value, 0, kTrailer};
    return std::nullopt;
}

std::string KeyMapText()
{
    // The digits and 'q' are added by hand because the table has no rows for them.
    std::string text = "  0-9  a digit\n";
    for (const KeyCommand& entry : KeyTable()) {
        text += "  ";
        text += entry.key;
        text += "    ";
        text += entry.meaning;
        text += "\n";
    }
    text += "  q    quit\n";
    return text;
}

std::optional<Pty> OpenPty()
{
    Pty pty;
    // O_NOCTTY keeps the new terminal from becoming this process's controlling terminal.
    pty.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (pty.master < 0)
        return std::nullopt;
    // The slave side can be opened only after it has been granted and unlocked. From here on each
    // failure closes the master itself, as the caller gets no Pty to close.
    if (grantpt(pty.master) != 0 || unlockpt(pty.master) != 0 || ptsname(pty.master) == nullptr) {
        close(pty.master);
        return std::nullopt;
    }
    pty.slavePath = ptsname(pty.master);
    pty.slave = open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (pty.slave < 0) {
        close(pty.master);
        return std::nullopt;
    }
    // The bytes pass as they are, as on a serial line.
    termios mode{};
    // Without raw mode the terminal would act on some command bytes instead of passing them: 0x13
    // is its default stop character and 0x15 its default line-kill character. It would also hold
    // input back until a line end, which the frames do not send.
    if (tcgetattr(pty.slave, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(pty.slave, TCSANOW, &mode);
    }
    return pty;
}

void ClosePty(Pty& pty)
{
    if (pty.slave >= 0)
        close(pty.slave);
    if (pty.master >= 0)
        close(pty.master);
    // Resetting the descriptors to -1 makes a second call harmless.
    pty = Pty{};
}

std::string PointProgramAt(const std::string& programFolder, const std::string& slavePath)
{
    const std::string serivo = programFolder + "/Serivo.ini";
    const std::string config = programFolder + "/VSoft_Config.ini";
    char previous[64] = {};
    // Read before the write below replaces it; the empty default reports a missing key.
    GetPrivateProfileStringA("Hide", "Board", "", previous, sizeof previous, config.c_str());
    WritePrivateProfileStringA("Ports", "COM1", slavePath.c_str(), serivo.c_str());
    WritePrivateProfileStringA("Hide", "Board", "1", config.c_str());
    return previous;
}

void RestoreProgram(const std::string& programFolder, const std::string& previousBoard)
{
    // A null value removes the key instead of writing an empty one, and the same is done below for
    // "Board" when it had no value.
    WritePrivateProfileStringA("Ports", "COM1", nullptr, (programFolder + "/Serivo.ini").c_str());
    WritePrivateProfileStringA("Hide", "Board", previousBoard.empty() ? nullptr : previousBoard.c_str(),
                               (programFolder + "/VSoft_Config.ini").c_str());
}

}  // namespace boardsim

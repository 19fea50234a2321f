#pragma once
// The keys of the keyboard stand-in and the frames they send, as the serial control keyboard
// frames them: the start byte 0xA8, the command, the value, a length of 0 and one trailing byte.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace boardsim {

struct KeyCommand {
    char key;
    std::uint8_t command;
    std::uint8_t value;
    const char* meaning;
};

// Every key but the digits, which send command 0x01 with their value.
const std::vector<KeyCommand>& KeyTable();

// The frame a typed key sends; none for a key without a command.
std::optional<std::array<std::uint8_t, 5>> FrameForKey(char key);

// The key map as printed at start.
std::string KeyMapText();

// A pseudo-terminal whose other end the program opens as its serial port: the master side this
// program writes to and the path of the side the program opens. The slave side is held open too,
// so that frames written before the program opens it are kept.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string slavePath;
};
std::optional<Pty> OpenPty();
void ClosePty(Pty& pty);

// Points "COM1" of "Serivo.ini" at the path and switches the keyboard on ([Hide] "Board"=1 of
// "VSoft_Config.ini"), in the program folder; returns the previous "Board" value ("" none).
std::string PointProgramAt(const std::string& programFolder, const std::string& slavePath);
// Takes "COM1" out of "Serivo.ini" and gives "Board" its previous value back.
void RestoreProgram(const std::string& programFolder, const std::string& previousBoard);

}  // namespace boardsim

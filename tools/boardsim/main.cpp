// boardsim [program folder]: a stand-in for the serial control keyboard. It makes a
// pseudo-terminal, points the program's COM1 at it ("Serivo.ini") and switches the keyboard on
// ("VSoft_Config.ini" [Hide] Board=1), then turns typed keys into the keyboard's frames until "q".
// Start it before the program, which opens the port at login. On leaving it undoes both settings.

#include "BoardKeys.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : VELA_PROGRAM_DIR;
    if (argc > 2 || folder == "-h" || folder == "--help") {
        std::fprintf(stderr, "usage: boardsim [program folder]   (default %s)\n", VELA_PROGRAM_DIR);
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "boardsim: %s is no folder\n", folder.c_str());
        return 1;
    }
    std::optional<boardsim::Pty> pty = boardsim::OpenPty();
    if (!pty) {
        std::perror("boardsim: cannot make a pseudo-terminal");
        return 1;
    }
    const std::string previousBoard = boardsim::PointProgramAt(folder, pty->slavePath);
    std::printf("The keyboard is %s, the program's COM1 (%s/Serivo.ini).\n"
                "Start the program now (the port opens at login); keep COM1 as the keyboard's port.\n\n%s\n",
                pty->slavePath.c_str(), folder.c_str(), boardsim::KeyMapText().c_str());
    std::fflush(stdout);

    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    char key = 0;
    while (read(STDIN_FILENO, &key, 1) == 1 && key != 'q' && key != 4) {
        const auto frame = boardsim::FrameForKey(key);
        if (!frame)
            continue;
        if (write(pty->master, frame->data(), frame->size()) != static_cast<ssize_t>(frame->size())) {
            std::perror("boardsim: the keyboard's line");
            break;
        }
        std::printf("%c -> %02X %02X %02X %02X %02X\n", key, (*frame)[0], (*frame)[1], (*frame)[2], (*frame)[3],
                    (*frame)[4]);
        std::fflush(stdout);
    }
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    boardsim::RestoreProgram(folder, previousBoard);
    boardsim::ClosePty(*pty);
    return 0;
}

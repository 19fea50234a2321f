#pragma once
// The colour file of the program folder as a test writes it.

#include "ColorSettings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The colour file of the program folder, written by the test and removed afterwards. Test runners
// start these tests as processes side by side on the one program folder, so each holds the file
// for its whole run.
class ColorFile {
public:
    explicit ColorFile(const std::string& text) : path(ColorFilePath().GetString())
    {
        lockFd = ::open((path.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lockFd >= 0)
            ::flock(lockFd, LOCK_EX);
        if (std::ifstream before{path, std::ios::binary}) {
            previous.assign(std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>());
            hadFile = true;
        }
        std::ofstream(path) << text;
    }
    ~ColorFile()
    {
        // The shipped file the other tests of this folder read is put back.
        if (hadFile)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << previous;
        else
            std::filesystem::remove(path);
        if (lockFd >= 0)
            ::close(lockFd);
    }
    std::filesystem::path path;
    int lockFd = -1;
    bool hadFile = false;
    std::string previous;
};

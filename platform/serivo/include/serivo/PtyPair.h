#pragma once
// For tests: a pseudo-terminal pair with a Serivo.ini of its own that points "COM<n>" at the
// slave side; the master side plays the device on the other end of the line.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "serivo/Comm.h"

class PtyPair {
public:
    explicit PtyPair(const std::string& tag)
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = ::ptsname(master);
        // Held open by the test only to watch the slave's input queue; it never reads.
        if (!slave.empty())
            watcher = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        folder = std::filesystem::temp_directory_path() / ("serivo-" + std::to_string(::getpid()) + "-" + tag);
        std::filesystem::create_directories(folder);
        SerivoSetIniPath((folder / "Serivo.ini").string());
    }
    ~PtyPair()
    {
        if (watcher >= 0)
            ::close(watcher);
        CloseMaster();
        SerivoSetIniPath({});
        std::filesystem::remove_all(folder);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ready() const { return master >= 0 && watcher >= 0; }
    void Ports(const std::string& lines) const { std::ofstream(folder / "Serivo.ini") << "[Ports]\n" << lines; }
    void PointAt(int port, const std::string& path) const
    {
        Ports("COM" + std::to_string(port) + "=" + path + "\n");
    }
    // Writes bytes from the device's side and waits (bounded) until the slave side holds them all:
    // the line discipline hands them over on a worker of its own. The slave's queue must be
    // empty before.
    bool Send(const std::string& bytes) const
    {
        if (!Write(bytes))
            return false;
        for (int round = 0; round < 1000; ++round) {
            int queued = 0;
            if (::ioctl(watcher, FIONREAD, &queued) == 0 && queued >= static_cast<int>(bytes.size()))
                return true;
            pollfd watch{watcher, POLLPRI, 0};
            ::poll(&watch, 1, 10);  // a bounded pause; nothing else wakes us when bytes land
        }
        return false;
    }
    // Writes without waiting, for a line that a reader thread is draining.
    bool Write(const std::string& bytes) const
    {
        return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    void CloseMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    int master = -1;
    int watcher = -1;
    std::string slave;
    std::filesystem::path folder;
};

#pragma once
// What tells, without reading a file, that its content may have changed since a read: which file
// it is (a file written through a temporary one and a rename is a new file), its size, and its last
// write to the nanosecond.

#include <sys/stat.h>
#include <time.h>

#include <cstdint>

struct FileSignature {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t writtenNs = 0;

    bool operator==(const FileSignature&) const = default;

    static FileSignature Of(const struct stat& status)
    {
        return {status.st_dev, status.st_ino, status.st_size,
                static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
    }

    // True when no later write can leave the same signature: the file system's clock, nowNs, has
    // moved past the granule of the last write. A write in the same granule as the read keeps the
    // time, and in place with the same length, the whole signature. File systems that keep whole
    // seconds (or two) give a time without nanoseconds and are given two seconds.
    bool Settled(std::int64_t nowNs) const
    {
        const std::int64_t granule = writtenNs % 1000000000LL == 0 ? 2000000000LL : 50000000LL;
        return writtenNs <= nowNs - granule;
    }
};

// The file system stamps writes with the kernel's wall clock, not the program's clock.
inline std::int64_t FileSystemNowNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

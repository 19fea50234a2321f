#pragma once
// A test's stand-in for the sleeps of SQLite's busy wait.

#include <sqlite3.h>

#include <atomic>

// SQLite's busy wait sleeps through its file system layer: one that counts the sleeps instead of
// sleeping tells how long a write would have waited, at once.
class CountedSleeps {
public:
    CountedSleeps()
    {
        real = sqlite3_vfs_find(nullptr);
        counting = *real;
        counting.zName = "counted-sleeps";
        counting.xSleep = [](sqlite3_vfs*, int microseconds) {
            slept += microseconds;
            return microseconds;
        };
        sqlite3_vfs_register(&counting, 1);
    }
    ~CountedSleeps()
    {
        sqlite3_vfs_unregister(&counting);
        sqlite3_vfs_register(real, 1);
    }
    // Milliseconds slept since the last call.
    static long long Take() { return slept.exchange(0) / 1000; }

private:
    // Connections keep a pointer to the layer they were opened with, so it outlives the test.
    static inline sqlite3_vfs counting{};
    static inline std::atomic<long long> slept{0};
    sqlite3_vfs* real = nullptr;
};

#pragma once
// The AVI conversion of a stream port: each decoded frame drawn at the conversion's size, encoded
// as JPEG by libjpeg-turbo and written by the AVI writer. Frames are drawn and encoded by two
// workers, so that an hour of full-HD recording converts well within minutes; they are written in
// the order they came. A few frames wait at most: the feeding thread waits for a free place.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <deque>
#include <string>
#include <vector>

#include "AviWriter.h"
#include "recording/TestPattern.h"
#include "video/VideoSurface.h"
#include "win/Types.h"

namespace velamplayer {

class AviConverter {
public:
    // Null when the file cannot be made.
    static std::shared_ptr<AviConverter> Create(const std::string& path, int width, int height, int frameRate);
    ~AviConverter();  // abandons an unfinished file
    AviConverter(const AviConverter&) = delete;
    AviConverter& operator=(const AviConverter&) = delete;

    // A picture buffer of the conversion's size for the next frame, from those the workers are done with.
    std::vector<std::uint32_t> TakeBuffer();
    // pixels, when of the conversion's size, is the frame already drawn; otherwise a worker draws it.
    bool AddFrame(std::vector<std::uint32_t> pixels, const recording::PatternLabel& label, std::int64_t timeMs);
    // Converts every frame added, then completes the file; false (and no file) when anything failed.
    bool Finish();
    void Abort();

private:
    static constexpr int kWorkers = 2;
    static constexpr LONG kMaxPending = 8;

    struct Job {
        std::uint64_t sequence = 0;
        std::vector<std::uint32_t> pixels;  // empty: draw the pattern
        recording::PatternLabel label;
        std::int64_t timeMs = 0;
    };

    AviConverter() = default;
    DWORD Work();
    void WriteReady();
    void StopWorkers();

    int width = 0;
    int height = 0;
    HANDLE jobsQueued = nullptr;  // a count of jobs, and of stop tokens at the end
    HANDLE freePlaces = nullptr;
    HANDLE allDone = nullptr;     // set while nothing is queued or being encoded
    HANDLE workers[kWorkers] = {};

    std::mutex lock;
    std::deque<Job> jobs;                                      // guarded by lock
    std::vector<std::vector<std::uint32_t>> spare;             // guarded by lock
    std::map<std::uint64_t, std::vector<std::uint8_t>> done;   // guarded by lock
    std::uint64_t nextSequence = 0;                            // guarded by lock
    std::uint64_t nextToWrite = 0;                             // guarded by lock
    int inFlight = 0;                                          // guarded by lock
    bool failed = false;                                       // guarded by lock
    bool finished = false;                                     // guarded by lock

    std::mutex writeLock;
    AviWriter writer;  // guarded by writeLock
};

}  // namespace velamplayer

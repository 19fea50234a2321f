#pragma once
// The local-recording page's conversion of downloaded recordings (".dad") into AVI files beside
// them. The file is fed block by block into a stream port of the media player, one block per tick
// of the page's 100 ms timer; the first decoded video frame (on the player's thread) starts the
// AVI writer with the picture's size. One file converts at a time, the others wait their turn.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

class CLocalAviConversion {
public:
    CLocalAviConversion();
    ~CLocalAviConversion();
    CLocalAviConversion(const CLocalAviConversion&) = delete;
    CLocalAviConversion& operator=(const CLocalAviConversion&) = delete;

    // The AVI beside a ".dad" file; empty for any other file.
    static std::wstring TargetOf(const std::wstring& path);

    // Files waiting or converting.
    bool Busy() const { return port.load() >= 0 || !pending.empty(); }
    // The writer has started on the file converting now.
    bool Started() const { return started.load() != 0; }
    // Adds the files to convert after the ones already waiting; starts the first when nothing
    // converts. A file whose set-up fails is passed over.
    void Queue(const std::vector<std::wstring>& paths);
    // A tick of the page's timer: feeds the next block, or finishes the file and sets up the
    // next. Answers the share of the file read so far when a block was read, else -1.
    int Tick();
    // Ends the conversion running now and forgets the waiting files.
    void Cancel();

    // From the player's thread: a decoded frame of the file converting (frame type 3 and above
    // is video).
    void FrameDecoded(int width, int height, int frameType);

    long Port() const { return port.load(); }
    std::wstring Converting() const { return sourcePath; }

private:
    enum Phase { kFirstFeed = 0, kEndOfFile = 1, kReadNext = 2, kFeedAgain = 3 };

    void StartNext();
    bool SetUp(const std::wstring& path);
    void Release();
    void Withdraw();

    std::deque<std::wstring> pending;
    std::wstring sourcePath;
    std::string target;
    std::atomic<long> port{-1};
    std::atomic<int> started{0};
    std::FILE* source = nullptr;
    std::int64_t size = 0;
    std::int64_t bytesRead = 0;
    int phase = kFirstFeed;
    std::vector<unsigned char> block;
    std::size_t blockLength = 0;
    int endWaits = 0;
    std::uintptr_t token = 0;
};

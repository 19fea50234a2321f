#pragma once
// One play port of the media player: a file or a fed stream, its thread on the platform clock,
// its window, zoom window, sound and AVI conversion.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recording/RecordingFile.h"
#include "recording/TestPattern.h"
#include "velamplayer/VelaMPlayer.h"
#include "win/PcmStream.h"

namespace velamplayer {

class AviConverter;

class PlayPort {
public:
    // idle is called on the port's thread when a conversion that was asked to stop has finished.
    PlayPort(long id, int deviceType, VelaDecodeCallback decoded, void* user, std::function<void()> idle);
    ~PlayPort();
    PlayPort(const PlayPort&) = delete;
    PlayPort& operator=(const PlayPort&) = delete;

    bool OpenFile(const std::string& path, VelaFileCallback onIndexed, void* indexedWord, VelaFileCallback onEnded,
                  void* endedWord);
    bool CloseFile();
    bool StartPlay(HWND window);
    bool StopPlay();
    bool Pause(bool on);
    bool Fast(int* step);
    bool Slow(int* step);
    bool StepForward();
    bool StepBack();
    bool SetPosition(float position);
    float Position();
    DWORD PlayedSeconds();
    DWORD FileSeconds();
    DWORD CurrentFrame();
    DWORD TotalFrames();
    bool SetVolume(WORD level);
    WORD Volume();
    bool SetSound(bool on);
    bool Capture(const std::string& path);
    bool SetZoom(HWND window, const RECT* rect, bool on);

    bool OpenStream(DWORD bufferSize);
    bool Input(const BYTE* data, DWORD size);
    bool CloseStream();
    bool StartConvert(const std::string& path, long width, long height);
    bool StopConvert();
    // A conversion asked to stop is still converting what was fed.
    bool Finishing();

private:
    enum class Mode { None, File, Stream };
    struct Shown {
        std::int64_t timeMs = 0;  // the frame's recorded time
        std::uint32_t index = 0;
        bool valid = false;
    };

    DWORD Run();
    DWORD WaitLocked() const;
    void TickFile(std::vector<std::function<void()>>& after);
    void TickStream(std::vector<std::function<void()>>& after);
    // Draws the picture of a recorded time into the window and its zoom, outside the lock.
    void Draw(HWND window, HWND zoomWindow, RECT zoom, std::int64_t timeMs);
    void Wake();

    const long id;
    const int deviceType;
    const VelaDecodeCallback decoded;
    void* const user;
    const std::function<void()> idle;

    mutable std::mutex lock;
    // All below guarded by lock.
    Mode mode = Mode::None;
    recording::RecordingReader reader;
    recording::PatternLabel label;
    recording::RecordingInfo info;
    VelaFileCallback indexedCallback = nullptr;
    void* indexedUser = nullptr;
    VelaFileCallback endedCallback = nullptr;
    void* endedUser = nullptr;
    bool indexPending = false;
    bool endReported = false;
    HWND window = nullptr;
    bool playing = false;
    bool paused = false;
    bool stepping = false;
    bool ended = false;
    bool dirty = false;
    int rateStep = 0;
    std::int64_t positionUs = 0;  // file mode: from the recording's begin
    std::uint32_t frameIndex = 0;
    ULONGLONG lastTick = 0;
    WORD volume = 0xFFFF;
    bool soundOn = false;
    std::unique_ptr<PlatformPcmStream> sound;
    HWND zoomWindow = nullptr;
    RECT zoomRect{};
    recording::RecordingStreamParser parser;
    std::size_t streamCapacity = 0;
    Shown streamShown;
    std::uint32_t streamFrames = 0;
    bool streamBacklog = false;
    std::shared_ptr<AviConverter> converter;
    bool convertStopping = false;
    bool stopping = false;

    HANDLE wake = nullptr;
    HANDLE thread = nullptr;
};

}  // namespace velamplayer

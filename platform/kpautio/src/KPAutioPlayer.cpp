/*
 * Plays one A-law talk file at a time as PCM. Open decodes the whole file into memory, Play sets
 * the start position and starts a thread, and that thread writes a block every 20 ms until the
 * samples end or it is told to stop. The caller and the thread share samples and position under
 * one mutex, while the stop flag and the volume are atomics. Open, Play, Pause and Stop end a
 * running thread first, so at most one plays.
 */
#include "kpautio/KPAutioPlayer.h"

#include "recording/RecordingFile.h"
#include "win/Files.h"
#include "win/PcmStream.h"
#include "win/Sync.h"
#include "win/Threads.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kSampleRate = 8000;
constexpr std::size_t kBlockSamples = 160;  // 20 ms
// Must stay kBlockSamples * 1000 / kSampleRate, here 160 * 1000 / 8000 = 20, or blocks are written
// faster or slower than they sound.
constexpr DWORD kBlockMs = 20;

class KPAutioPlayer final : public IKPAutioPlayer {
public:
    KPAutioPlayer() : wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~KPAutioPlayer() override
    {
        Halt();
        CloseHandle(wake);
    }

    int Open(const char* path) override
    {
        // Halt comes before the lock here and in Play and Stop: it waits for a thread that takes
        // the same mutex for each block, so waiting with the mutex held could deadlock.
        Halt();
        std::lock_guard<std::mutex> guard(lock);
        // Cleared before the read, so after a failed Open the old file is gone and Play refuses.
        samples.clear();
        position = 0;
        recording::TalkKind kind{};
        std::vector<std::uint8_t> alaw;
        if (path == nullptr || !recording::ReadTalkFile(NativePath(path), kind, alaw))
            return -1;
        samples.reserve(alaw.size());
        for (std::uint8_t code : alaw)
            samples.push_back(recording::ALawToLinear(code));
        return 0;
    }

    int Play(int percent) override
    {
        Halt();
        {
            std::lock_guard<std::mutex> guard(lock);
            if (samples.empty())
                return -1;
            // With 16000 samples, 50 gives 8000; 100 gives 16000, which is the end, so playing
            // starts over from 0.
            position = samples.size() * static_cast<std::size_t>(std::clamp(percent, 0, 100)) / 100;
            if (position >= samples.size())
                position = 0;
        }
        stopping = false;
        thread = PlatformCreateThread([this] { return Run(); }, 0, 0, nullptr);
        return thread != nullptr ? 0 : -1;
    }

    int Pause() override
    {
        Halt();
        return 0;
    }

    int Stop() override
    {
        Halt();
        std::lock_guard<std::mutex> guard(lock);
        position = 0;
        return 0;
    }

    int SetVolume(int newVolume) override
    {
        if (newVolume < 0 || newVolume > 0xFFFF)
            return -1;
        volume = newVolume;
        return 0;
    }

    // The handle stays set after the thread ends by itself, so the wait with no timeout tells a
    // running thread from a finished one.
    bool IsPlaying() override { return thread != nullptr && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

    int GetProgress() override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (samples.empty())
            return 0;
        return static_cast<int>(position * 100 / samples.size());
    }

private:
    DWORD Run()
    {
        const std::unique_ptr<PlatformPcmStream> out = PlatformPcmStream::Open(kSampleRate);
        while (!stopping.load()) {
            std::vector<std::int16_t> block;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (position >= samples.size())
                    break;
                const std::size_t count = std::min(kBlockSamples, samples.size() - position);
                // The block is copied under the lock so that Write runs without it.
                block.assign(samples.begin() + static_cast<std::ptrdiff_t>(position),
                             samples.begin() + static_cast<std::ptrdiff_t>(position + count));
                position += count;
            }
            out->Write(block, volume.load());
            // The block's own time passes on the platform clock before the next one.
            WaitForSingleObject(wake, kBlockMs);
        }
        return 0;
    }

    // Ends the playing thread, keeping the position.
    void Halt()
    {
        if (thread == nullptr)
            return;
        // Set before the event, so the thread sees the flag when it wakes from its 20 ms wait.
        stopping = true;
        SetEvent(wake);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
        // A thread that had already ended leaves the event signalled, which would cut short the
        // first wait of the next one.
        ResetEvent(wake);
    }

    HANDLE wake = nullptr;
    HANDLE thread = nullptr;  // GUI thread only
    std::atomic<bool> stopping{false};
    std::atomic<int> volume{0xFFFF};
    std::mutex lock;
    std::vector<std::int16_t> samples;  // guarded by lock
    std::size_t position = 0;           // guarded by lock
};

}  // namespace

IKPAutioPlayer* NewKPAutioPlayer() { return new KPAutioPlayer(); }

void DeleteKPAutioPlayer(IKPAutioPlayer* player) { delete player; }

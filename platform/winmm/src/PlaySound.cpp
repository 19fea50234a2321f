/*
 * Plays WAV files one at a time, on the sound device or silently by the clock. Every request goes
 * through one process-wide Player, which stops the current sound, reads and parses the new file,
 * and then either feeds a device or notes the start time and length. An asynchronous device sound
 * runs on a worker thread that reports back through atomic flags; a silent one has no thread, and
 * its end is worked out from the tick count when somebody asks. Requests are also kept in a
 * history with their results.
 */
#include "win/Mmsystem.h"

#include "win/Files.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#ifdef VELA_HAVE_ALSA
#include "Alsa.h"
#endif

namespace {

// Sound files larger than this are refused rather than read into memory.
constexpr std::size_t kMaxWavBytes = 64u * 1024u * 1024u;

struct WavSound {
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    std::vector<std::uint8_t> samples;

    std::size_t FrameBytes() const { return channels * (bits / 8); }
    // Counts whole frames and multiplies before dividing, in 64 bits, so short sounds keep their
    // milliseconds: 800 frames at 8000 Hz give 100. An unset format gives 0 instead of a division
    // by zero.
    std::uint64_t DurationMs() const
    {
        const std::size_t frame = FrameBytes();
        if (frame == 0 || rate == 0)
            return 0;
        return static_cast<std::uint64_t>(samples.size() / frame) * 1000u / rate;
    }
};

// Built byte by byte, so neither alignment nor the host's byte order matters. The top byte is
// widened to unsigned first, since shifting it as an int could reach the sign bit.
std::uint32_t Le32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::uint8_t chunk[65536];
    std::size_t got;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Checked before appending, so the buffer never passes the limit; a file of exactly that
        // size is accepted.
        if (bytes.size() + got > kMaxWavBytes) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file) != 0)
        ok = false;
    std::fclose(file);
    return ok;
}

// RIFF/WAVE with a PCM "fmt " chunk of 8 or 16 bits and a "data" chunk; every size is checked
// against the bytes really there.
bool ParseWav(const std::vector<std::uint8_t>& bytes, WavSound& out)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t at = 12;
    // A chunk needs its full 8-byte head; fewer bytes left at the end are ignored.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* head = bytes.data() + at;
        const std::uint32_t size = Le32(head + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        // A chunk that claims more than the file holds is cut: with 1600 bytes left, a size of
        // 0x7FFFFFF0 gives a length of 1600.
        const std::size_t length = size < available ? size : available;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // The last field read below, the bits per sample, ends at byte 16.
            if (length < 16)
                return false;
            const std::uint8_t* fmt = bytes.data() + body;
            if (Le16(fmt) != 1)  // PCM only
                return false;
            out.channels = Le16(fmt + 2);
            out.rate = Le32(fmt + 4);
            out.bits = Le16(fmt + 14);
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            out.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                               bytes.begin() + static_cast<std::ptrdiff_t>(body + length));
            haveData = true;
        }
        // Nothing can follow a chunk that was cut short.
        if (size > available)
            break;
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at = body + size + (size & 1u);
    }
    if (!haveFormat || !haveData)
        return false;
    // These limits also keep the frame size between 1 and 16 bytes, so the division below and the
    // one in PlayOnDevice never meet a zero.
    if (out.channels < 1 || out.channels > 8 || out.rate < 1000 || out.rate > 384000 ||
        (out.bits != 8 && out.bits != 16))
        return false;
    const std::size_t frame = out.FrameBytes();
    // Cuts an incomplete last frame: 7 bytes of 4-byte frames become 4.
    out.samples.resize(out.samples.size() / frame * frame);
    return true;
}

// A file name without a folder is looked for beside the program first, then in the current
// directory, as Windows' sound player does.
std::string SoundFilePath(const std::wstring& file)
{
    const std::string asGiven = NativePath(file.c_str());
    if (asGiven.empty() || asGiven.front() == '/')
        return asGiven;
    wchar_t program[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, 4096);
    // A length that fills the buffer may mean a cut path, so the lookup beside the program is
    // skipped.
    if (length == 0 || length >= 4096)
        return asGiven;
    std::wstring folder(program, length);
    folder.erase(folder.find_last_of(L'/') + 1);
    const std::string beside = NativePath((folder + file).c_str());
    std::error_code error;
    // The error overload does not throw; a path that cannot be examined counts as not there.
    return std::filesystem::is_regular_file(beside, error) ? beside : asGiven;
}

// Said once on standard error, so that whoever waits for an alarm sound knows why none is heard.
void SayWhenSilent()
{
    static std::once_flag said;
    std::call_once(said, [] { std::fputs("sound: no sound device could be opened; sounds play silently\n", stderr); });
}

#ifdef VELA_HAVE_ALSA
// Returns an open, configured handle that PlayOnDevice later closes, or null. The non-blocking
// mode makes a busy device fail at once instead of holding the caller.
snd_pcm_t* OpenDevice(const WavSound& sound)
{
    const AlsaCalls* alsa = Alsa();
    snd_pcm_t* pcm = nullptr;
    if (alsa == nullptr || alsa->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    // 8-bit WAV samples are unsigned, 16-bit ones signed; ParseWav lets no other width through.
    const snd_pcm_format_t format = sound.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if (alsa->setParams(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels, sound.rate, 1, 200000) < 0) {
        alsa->close(pcm);
        return nullptr;
    }
    return pcm;
}
#endif

// An empty current means nothing is playing. Otherwise a worker means a device sound, and no
// worker a silent one judged by looping and the clock. The public calls take the lock; Start and
// the methods ending in Locked expect it held, as std::mutex cannot be taken twice by one thread.
class Player {
public:
    ~Player() { StopLocked(); }

    BOOL Play(LPCWSTR sound, DWORD flags)
    {
        std::lock_guard guard(lock);
        if (sound == nullptr) {
            StopLocked();
            history.push_back({PlatformSoundEvent::Kind::Stop, L"", flags, TRUE});
            return TRUE;
        }
        const std::wstring file(sound);
        // A refused request enters the history too, with FALSE as its result.
        const BOOL result = Start(file, flags);
        history.push_back({PlatformSoundEvent::Kind::Play, file, flags, result});
        return result;
    }

    void SetSink(PlatformSoundSink value)
    {
        std::lock_guard guard(lock);
        sink = value;
    }

    PlatformSoundSink Sink()
    {
        std::lock_guard guard(lock);
        return sink;
    }

    std::vector<PlatformSoundEvent> History()
    {
        std::lock_guard guard(lock);
        return history;
    }

    void ClearHistory()
    {
        std::lock_guard guard(lock);
        history.clear();
    }

    // A sound that ended by itself leaves its name in current until the next stop; this method
    // hides it. Its tests mirror IsPlayingLocked, so the two have to change together.
    std::wstring Current()
    {
        std::lock_guard guard(lock);
        if (current.empty())
            return current;
        if (worker && workerDone)
            return L"";
        // The end counts as over: a 500 ms sound is current at 499 ms and gone at 500.
        if (!worker && !looping && GetTickCount64() - silentStart >= silentDurationMs)
            return L"";
        return current;
    }

    bool LastWentToDevice()
    {
        std::lock_guard guard(lock);
        return lastDevice;
    }

private:
    BOOL Start(const std::wstring& file, DWORD flags)
    {
        if ((flags & (SND_MEMORY | SND_RESOURCE | SND_ALIAS)) != 0 && (flags & SND_FILENAME) == 0)
            return FALSE;
        // A loop on the calling thread would never return.
        if ((flags & SND_LOOP) != 0 && (flags & SND_ASYNC) == 0)
            return FALSE;
        // The refusals up to here leave the playing sound alone. A file that cannot be read or
        // parsed fails only after the stop below, so then nothing plays.
        if ((flags & SND_NOSTOP) != 0 && IsPlayingLocked())
            return FALSE;
        StopLocked();
        std::vector<std::uint8_t> bytes;
        auto sound = std::make_shared<WavSound>();
        if (!ReadWholeFile(SoundFilePath(file), bytes) || !ParseWav(bytes, *sound))
            return FALSE;
        current = file;
        looping = (flags & SND_LOOP) != 0;
        lastDevice = false;
#ifdef VELA_HAVE_ALSA
        if (sink == PlatformSoundSink::Automatic) {
            if (snd_pcm_t* pcm = OpenDevice(*sound)) {
                lastDevice = true;
                // Both flags still hold the last sound's values and must be reset before the
                // thread starts, or the new sound would end at once or count as finished.
                stopRequested = false;
                workerDone = false;
                if ((flags & SND_ASYNC) == 0) {
                    PlayOnDevice(pcm, sound, false);
                    // With no worker left, a name kept here would be judged by the silent clock of
                    // some earlier sound.
                    current.clear();
                    return TRUE;
                }
                // The shared pointer keeps the samples alive after Start returns, and loop is
                // copied so that the thread does not read looping without the lock.
                worker = std::make_unique<std::thread>([this, pcm, sound, loop = looping] {
                    PlayOnDevice(pcm, sound, loop);
                    workerDone = true;
                });
                return TRUE;
            }
        }
#endif
        // Reached with the automatic sink only when no device opened; a chosen silent sink prints
        // nothing.
        if (sink == PlatformSoundSink::Automatic)
            SayWhenSilent();
        silentStart = GetTickCount64();
        silentDurationMs = sound->DurationMs();
        return TRUE;
    }

#ifdef VELA_HAVE_ALSA
    // Only with a device OpenDevice opened, so the library is there.
    void PlayOnDevice(snd_pcm_t* pcm, const std::shared_ptr<WavSound>& sound, bool loop)
    {
        const AlsaCalls& alsa = *Alsa();
        const std::size_t frameBytes = sound->FrameBytes();
        const snd_pcm_uframes_t frames = sound->samples.size() / frameBytes;
        // Without the test for frames at the end, a looping file with no samples would spin
        // forever.
        do {
            snd_pcm_uframes_t done = 0;
            while (done < frames && !stopRequested) {
                const snd_pcm_sframes_t wrote =
                    alsa.writei(pcm, sound->samples.data() + done * frameBytes, frames - done);
                // The device's buffer is full. Waiting 50 ms at most keeps a stop request from
                // going unnoticed for long.
                if (wrote == -EAGAIN) {
                    alsa.wait(pcm, 50);
                } else if (wrote < 0) {
                    // An error that cannot be recovered ends the sound through the same flag as a
                    // stop.
                    if (alsa.recover(pcm, static_cast<int>(wrote), 1) < 0)
                        stopRequested = true;
                } else {
                    // The device may take fewer frames than offered; the next write goes on from
                    // there.
                    done += static_cast<snd_pcm_uframes_t>(wrote);
                }
            }
        } while (loop && !stopRequested && frames > 0);
        if (stopRequested)
            alsa.drop(pcm);
        else
            alsa.drain(pcm);
        alsa.close(pcm);
    }
#endif

    bool IsPlayingLocked() const
    {
        if (current.empty())
            return false;
        if (worker)
            return !workerDone;
        return looping || GetTickCount64() - silentStart < silentDurationMs;
    }

    void StopLocked()
    {
        if (worker) {
            stopRequested = true;
            // Joining under the lock cannot deadlock, since the worker never takes it. The join
            // must come before the reset, because destroying a joinable thread terminates the
            // program.
            worker->join();
            worker.reset();
        }
        current.clear();
        looping = false;
    }

    std::mutex lock;
    // All below guarded by lock, except the two flags the playing thread shares.
    PlatformSoundSink sink = PlatformSoundSink::Automatic;
    std::vector<PlatformSoundEvent> history;
    std::wstring current;
    bool looping = false;
    bool lastDevice = false;
    ULONGLONG silentStart = 0;
    std::uint64_t silentDurationMs = 0;
    std::unique_ptr<std::thread> worker;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> workerDone{false};
};

// Built on first use and destroyed at exit, where the destructor stops and joins a thread still
// playing.
Player& ThePlayer()
{
    static Player player;
    return player;
}

}  // namespace

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags)
{
    return ThePlayer().Play(sound, flags);
}

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags)
{
    // Null means stop, so it is passed on and not converted.
    if (sound == nullptr)
        return PlaySoundW(nullptr, module, flags);
    const std::wstring wide = Utf8ToWide(sound);
    return PlaySoundW(wide.c_str(), module, flags);
}

void PlatformSound::SetSink(PlatformSoundSink sink)
{
    ThePlayer().SetSink(sink);
}

// PcmStream.cpp declares this function by hand, so a change of its signature has to be made there
// as well.
PlatformSoundSink PlatformSoundCurrentSink()
{
    return ThePlayer().Sink();
}

std::vector<PlatformSoundEvent> PlatformSound::History()
{
    return ThePlayer().History();
}

void PlatformSound::ClearHistory()
{
    ThePlayer().ClearHistory();
}

std::wstring PlatformSound::Current()
{
    return ThePlayer().Current();
}

bool PlatformSound::LastWentToDevice()
{
    return ThePlayer().LastWentToDevice();
}

/*
 * Scales blocks of mono 16-bit samples to a level and offers them to the sound device, while
 * keeping a record for each stream of what was written. Opening a stream adds a record under a
 * fresh id, Write updates it before trying the device, and destruction marks it closed but leaves
 * it readable. The records belong to the whole process and share one mutex; a stream's device is
 * used outside it.
 */
#include "win/PcmStream.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "win/Mmsystem.h"

#ifdef VELA_HAVE_ALSA
#include "Alsa.h"
#endif

PlatformSoundSink PlatformSoundCurrentSink();

namespace {

std::mutex recordsLock;
std::map<int, PlatformPcmRecord> records;  // guarded by recordsLock
// Ids only count up, so the map's order is the order in which streams were opened, even after a
// clear.
int nextId = 1;                            // guarded by recordsLock

}  // namespace

struct PlatformPcmStream::Device {
#ifdef VELA_HAVE_ALSA
    snd_pcm_t* pcm = nullptr;
    // Made only with a device opened, so the library is there.
    ~Device()
    {
        // Dropping discards the frames still queued instead of playing them out before the close.
        if (pcm != nullptr) {
            Alsa()->drop(pcm);
            Alsa()->close(pcm);
        }
    }
#endif
};

std::unique_ptr<PlatformPcmStream> PlatformPcmStream::Open(int sampleRate)
{
    return std::unique_ptr<PlatformPcmStream>(new PlatformPcmStream(std::clamp(sampleRate, 1000, 192000)));
}

PlatformPcmStream::PlatformPcmStream(int sampleRate) : rate(sampleRate)
{
    {
        std::lock_guard<std::mutex> guard(recordsLock);
        id = nextId++;
        PlatformPcmRecord record;
        record.id = id;
        record.sampleRate = rate;
        record.open = true;
        records[id] = record;
    }
#ifdef VELA_HAVE_ALSA
    // The sink is read only here, so a later change does not move an open stream. Asking for the
    // calls inside this branch keeps the silent sink from loading the library.
    if (PlatformSoundCurrentSink() == PlatformSoundSink::Automatic) {
        const AlsaCalls* alsa = Alsa();
        snd_pcm_t* pcm = nullptr;
        if (alsa != nullptr && alsa->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) == 0) {
            // One channel, software resampling allowed, 200000 microseconds of latency.
            if (alsa->setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                static_cast<unsigned>(rate), 1, 200000) == 0) {
                device = std::make_unique<Device>();
                device->pcm = pcm;
            } else {
                // No Device owns the handle yet, so it has to be closed here.
                alsa->close(pcm);
            }
        }
    }
#endif
}

PlatformPcmStream::~PlatformPcmStream()
{
    device.reset();
    std::lock_guard<std::mutex> guard(recordsLock);
    auto it = records.find(id);
    if (it != records.end())
        it->second.open = false;
}

bool PlatformPcmStream::OnDevice() const
{
    return device != nullptr;
}

void PlatformPcmStream::Write(std::span<const std::int16_t> samples, int level)
{
    level = std::clamp(level, 0, 65535);
    std::vector<std::int16_t> scaled(samples.size());
    int peak = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The product fits 32 bits even at the extremes: 32768 * 65535 = 2147450880. The division
        // truncates, so 10000 at level 32768 becomes 5000.
        scaled[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(samples[i]) * level / 65535);
        peak = std::max(peak, std::abs(static_cast<int>(scaled[i])));
    }
    {
        std::lock_guard<std::mutex> guard(recordsLock);
        auto it = records.find(id);
        if (it != records.end()) {
            it->second.samples += samples.size();
            it->second.blocks += 1;
            it->second.lastLevel = level;
            it->second.peak = std::max(it->second.peak, peak);
        }
    }
#ifdef VELA_HAVE_ALSA
    // A device that cannot take the block now drops it: sound never holds up a picture.
    if (device != nullptr && !scaled.empty()) {
        snd_pcm_sframes_t wrote = Alsa()->writei(device->pcm, scaled.data(), scaled.size());
        if (wrote < 0)
            Alsa()->recover(device->pcm, static_cast<int>(wrote), 1);
    }
#endif
}

std::vector<PlatformPcmRecord> PlatformPcmStreams()
{
    std::lock_guard<std::mutex> guard(recordsLock);
    std::vector<PlatformPcmRecord> out;
    for (const auto& [id, record] : records)
        out.push_back(record);
    return out;
}

void PlatformClearPcmStreams()
{
    std::lock_guard<std::mutex> guard(recordsLock);
    // Open streams keep their records, because Write and the destructor still look them up by id.
    for (auto it = records.begin(); it != records.end();)
        it = it->second.open ? std::next(it) : records.erase(it);
}

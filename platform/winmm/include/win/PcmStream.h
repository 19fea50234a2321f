#pragma once
// A small PCM output for players that produce sound as they go: 16-bit mono samples written block by
// block at a level. The samples go to the machine's sound device through ALSA when one opens and
// the sound player's sink (PlatformSound::SetSink) is automatic; otherwise to the silent sink, which
// keeps per stream what was played and at what level, so that callers can be checked.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class PlatformPcmStream {
public:
    // Never null; the stream is silent when no device opens.
    static std::unique_ptr<PlatformPcmStream> Open(int sampleRate);
    ~PlatformPcmStream();
    PlatformPcmStream(const PlatformPcmStream&) = delete;
    PlatformPcmStream& operator=(const PlatformPcmStream&) = delete;

    // level 0..65535 scales the samples; 0 writes silence.
    void Write(std::span<const std::int16_t> samples, int level);
    int Id() const { return id; }
    bool OnDevice() const;

private:
    explicit PlatformPcmStream(int sampleRate);
    struct Device;

    int id = 0;
    int rate = 8000;
    std::unique_ptr<Device> device;
};

// What one stream played, as the silent sink (and the device path alike) counts it.
struct PlatformPcmRecord {
    int id = 0;
    int sampleRate = 0;
    bool open = false;
    std::uint64_t samples = 0;  // written in all
    std::uint64_t blocks = 0;
    int lastLevel = -1;         // -1 before the first block
    int peak = 0;               // the largest magnitude written after the level was applied
};

// Streams opened since the process began (or the last clear), in order of opening.
std::vector<PlatformPcmRecord> PlatformPcmStreams();
void PlatformClearPcmStreams();

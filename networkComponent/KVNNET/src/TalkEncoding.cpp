/*
 * Turns 16-bit PCM into G.711 codes and puts the talk header in front of them. The code tables are
 * computed at compile time for positive values only; Split reduces each sample to a magnitude and
 * a mask, the magnitude selects the table entry, and the mask clears the sign bit for negative
 * samples. PackTalkFrame checks the sizes first, then encodes straight into the frame behind the
 * header.
 */
#include "TalkEncoding.h"

#include <array>

namespace {

// Segment ends of the 13-bit (A-law) and 14-bit (µ-law) magnitudes.
constexpr std::array<int, 8> kALawSegmentEnd = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr std::array<int, 8> kMuLawSegmentEnd = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};

// Returns the first segment whose inclusive end is not below the value, or 8 when the value lies
// above them all. With the A-law ends, 124 gives segment 2.
constexpr int Segment(int value, const std::array<int, 8>& ends)
{
    for (int i = 0; i < 8; ++i) {
        if (value <= ends[i])
            return i;
    }
    return 8;
}

// Code of a positive 16-bit value with the sign bit set and the even bits inverted.
constexpr std::uint8_t ALawOfPositive(int value)
{
    // For 992: magnitude 124, segment 2, code 0x2F, and after the XOR 0xFA.
    int magnitude = value >> 3;
    int segment = Segment(magnitude, kALawSegmentEnd);
    int code;
    if (segment >= 8)
        code = 0x7F;
    else if (segment < 2)
        code = (segment << 4) | ((magnitude >> 1) & 0x0F);
    else
        code = (segment << 4) | ((magnitude >> segment) & 0x0F);
    return static_cast<std::uint8_t>(code ^ 0xD5);
}

// Code of a positive 16-bit value, biased and inverted as µ-law wants.
constexpr std::uint8_t MuLawOfPositive(int value)
{
    // The bias is 33. For 996: 249 + 33 = 282, segment 3, code 0x31, inverted 0xCE.
    int magnitude = (value >> 2) + (0x84 >> 2);
    int segment = Segment(magnitude, kMuLawSegmentEnd);
    // The bias can push the largest inputs past the last segment: 32764 becomes 8224, above
    // 0x1FFF, and is clipped to the top code.
    if (segment >= 8)
        return 0x80;
    int code = (segment << 4) | ((magnitude >> (segment + 1)) & 0x0F);
    return static_cast<std::uint8_t>(code ^ 0xFF);
}

// A-law ignores the low four bits, so one entry serves 16 neighbouring magnitudes.
constexpr std::array<std::uint8_t, 2048> MakeALawTable()
{
    std::array<std::uint8_t, 2048> table{};
    for (int i = 0; i < 2048; ++i)
        table[i] = ALawOfPositive(16 * i);
    return table;
}

// Entry i serves magnitudes 4 + 8i to 11 + 8i; the steps are offset by 4 because of the bias.
constexpr std::array<std::uint8_t, 4096> MakeMuLawTable()
{
    std::array<std::uint8_t, 4096> table{};
    for (int i = 0; i < 4096; ++i)
        table[i] = MuLawOfPositive(4 + 8 * i);
    return table;
}

constexpr auto kALawTable = MakeALawTable();
constexpr auto kMuLawTable = MakeMuLawTable();

static_assert(kALawTable[0] == 0xD5);
static_assert(kMuLawTable[0] == 0xFE);
static_assert(kMuLawTable[4095] == 0x80);

struct SignMagnitude {
    int magnitude;
    std::uint8_t mask;
};

SignMagnitude Split(const std::uint8_t* sample)
{
    // The narrowing to 16 bits restores the sign: bytes 0xFF 0xFF become -1.
    auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(sample[0] | (sample[1] << 8)));
    if (value >= 0)
        return {value, 0xFF};
    // The one's complement, as the G.711 reference takes it: negating would put samples lying
    // exactly on a decision value one step further out.
    return {~value, 0x7F};
}

}  // namespace

int EncodeALaw(const std::uint8_t* pcm, std::uint8_t* output, std::size_t pcmLength, std::size_t* encoded)
{
    std::size_t samples = pcmLength / 2;
    for (std::size_t i = 0; i < samples; ++i) {
        SignMagnitude s = Split(pcm + 2 * i);
        output[i] = kALawTable[s.magnitude >> 4] & s.mask;
    }
    *encoded = samples;
    return 1;
}

int EncodeMuLaw(const std::uint8_t* pcm, std::uint8_t* output, std::size_t pcmLength, std::size_t* encoded)
{
    std::size_t samples = pcmLength / 2;
    for (std::size_t i = 0; i < samples; ++i) {
        SignMagnitude s = Split(pcm + 2 * i);
        // Magnitudes 0 to 3 lie before the table's first entry and would give a negative index.
        std::uint8_t code = s.magnitude < 4 ? 0xFF : kMuLawTable[(s.magnitude - 4) >> 3];
        output[i] = code & s.mask;
    }
    *encoded = samples;
    return 1;
}

int PackTalkFrame(std::int32_t codec, const std::uint8_t* pcm, std::size_t pcmLength, std::uint8_t* frame,
                  std::size_t frameCapacity, std::size_t* frameLength)
{
    if (!pcm || !frame || !frameLength)
        return -1;
    if (codec != TALK_CODEC_ALAW && codec != TALK_CODEC_MULAW)
        return 0;
    // The length field holds 16 bits and the frame must stay inside its buffer.
    std::size_t samples = pcmLength / 2;
    // The first test must come first, because the unsigned subtraction would wrap for a capacity
    // below 8.
    if (frameCapacity < kTalkFrameHeaderSize || samples > frameCapacity - kTalkFrameHeaderSize || samples > 0xFFFF)
        return -1;
    std::size_t encoded = 0;
    int result = codec == TALK_CODEC_ALAW ? EncodeALaw(pcm, frame + kTalkFrameHeaderSize, pcmLength, &encoded)
                                          : EncodeMuLaw(pcm, frame + kTalkFrameHeaderSize, pcmLength, &encoded);
    if (result != 1)
        return -1;
    frame[0] = 0x00;
    frame[1] = 0x00;
    frame[2] = 0x01;
    frame[3] = 0xF0;
    frame[4] = codec == TALK_CODEC_ALAW ? 0x0E : 0x0A;
    frame[5] = 0x02;
    frame[6] = static_cast<std::uint8_t>(encoded & 0xFF);
    frame[7] = static_cast<std::uint8_t>((encoded >> 8) & 0xFF);
    *frameLength = encoded + kTalkFrameHeaderSize;
    return 0;
}

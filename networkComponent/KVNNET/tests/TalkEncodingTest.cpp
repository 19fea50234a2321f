/*
 * Checks the table-driven G.711 encoders and the framing of talk packets. Known codes and segment
 * edges are compared first, then all 65536 sample values against two reference encoders that
 * compute each code directly, without tables. The frame tests look at the header bytes, the
 * capacity limit and the refused calls, using filler bytes to show which parts of the buffer were
 * touched.
 */
#include "TalkEncoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Lays the samples out low byte first, as the encoders read them; going through the unsigned type
// keeps the shift free of sign bits.
std::vector<std::uint8_t> Pcm(std::initializer_list<std::int16_t> samples)
{
    std::vector<std::uint8_t> bytes;
    for (std::int16_t s : samples) {
        auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

struct CodeCase {
    std::int16_t sample;
    std::uint8_t alaw;
    std::uint8_t mulaw;
};

TEST(TalkEncoding, KnownSamplesEncodeToTheirG711Codes)
{
    // The pairs 0 and -1 differ only in the top bit, because the complement of -1 is 0. Samples 3
    // and 4 lie on either side of the first µ-law step, and -32768 has no positive counterpart in
    // 16 bits.
    const CodeCase cases[] = {
        {0, 0xD5, 0xFF},      {-1, 0x55, 0x7F},     {1000, 0xFA, 0xCE},   {-1000, 0x7A, 0x4E},
        {3, 0xD5, 0xFF},      {-3, 0x55, 0x7F},     {4, 0xD5, 0xFE},      {32767, 0xAA, 0x80},
        {-32768, 0x2A, 0x00}, {-32767, 0x2A, 0x00},
    };
    for (const CodeCase& c : cases) {
        auto pcm = Pcm({c.sample});
        std::uint8_t a = 0x11, u = 0x11;
        std::size_t n = 0;
        EXPECT_EQ(EncodeALaw(pcm.data(), &a, pcm.size(), &n), 1);
        EXPECT_EQ(n, 1u);
        EXPECT_EQ(EncodeMuLaw(pcm.data(), &u, pcm.size(), &n), 1);
        EXPECT_EQ(a, c.alaw) << "A-law of " << c.sample;
        EXPECT_EQ(u, c.mulaw) << "mu-law of " << c.sample;
    }
}

// The ITU-T G.191 reference encoders, written from their description.
std::uint8_t ReferenceALaw(std::int16_t sample)
{
    // For 1000: 62 is halved once to 31 with exponent 2, then 31 + 32 - 16 = 47 (0x2F), with the
    // sign bit 0xAF, and after the XOR 0xFA.
    int ix = sample < 0 ? (~sample) >> 4 : sample >> 4;
    if (ix > 15) {
        int exponent = 1;
        while (ix > 16 + 15) {
            ix >>= 1;
            ++exponent;
        }
        ix += (exponent << 4) - 16;
    }
    if (sample >= 0)
        ix |= 0x80;
    return static_cast<std::uint8_t>(ix ^ 0x55);
}

std::uint8_t ReferenceMuLaw(std::int16_t sample)
{
    // For 1000: 250 + 33 = 283, segment 4, low bits 1, so the code is 0x4E and with the sign bit
    // 0xCE.
    int magnitude = (sample < 0 ? (~sample) >> 2 : sample >> 2) + 33;
    // The bias of 33 can lift the loudest samples above 13 bits, so they are clipped.
    if (magnitude > 0x1FFF)
        magnitude = 0x1FFF;
    int segment = 1;
    for (int i = magnitude >> 6; i != 0; i >>= 1)
        ++segment;
    int code = ((8 - segment) << 4) | (0x0F - ((magnitude >> segment) & 0x0F));
    if (sample >= 0)
        code |= 0x80;
    return static_cast<std::uint8_t>(code);
}

// Negative samples on a decision value, where negating instead of complementing chose the next code.
TEST(TalkEncoding, SegmentEdgesEncodeAsTheReferenceDoes)
{
    // The complement of -512 is 511, which gives A-law 0x4A; negating to 512 would enter the next
    // segment and give 0x75.
    const CodeCase cases[] = {
        {-512, 0x4A, 0x5B},   {-1024, 0x7A, 0x4D}, {-2048, 0x6A, 0x3E}, {-4096, 0x1A, 0x2F},
        {-8192, 0x0A, 0x1F},  {-16384, 0x3A, 0x0F}, {-124, 0x52, 0x70}, {-380, 0x42, 0x60},
        {-892, 0x7E, 0x50},   {-1916, 0x68, 0x40}, {-3964, 0x1B, 0x30}, {-8060, 0x0A, 0x20},
        {-16252, 0x3A, 0x10},
    };
    for (const CodeCase& c : cases) {
        auto pcm = Pcm({c.sample});
        std::uint8_t a = 0, u = 0;
        std::size_t n = 0;
        EncodeALaw(pcm.data(), &a, pcm.size(), &n);
        EncodeMuLaw(pcm.data(), &u, pcm.size(), &n);
        EXPECT_EQ(a, c.alaw) << "A-law of " << c.sample;
        EXPECT_EQ(u, c.mulaw) << "mu-law of " << c.sample;
    }
}

TEST(TalkEncoding, EverySampleEncodesAsTheReferenceDoes)
{
    std::vector<std::uint8_t> pcm;
    for (int v = -32768; v <= 32767; ++v) {
        pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    std::vector<std::uint8_t> alaw(65536), mulaw(65536);
    std::size_t n = 0;
    EncodeALaw(pcm.data(), alaw.data(), pcm.size(), &n);
    ASSERT_EQ(n, 65536u);
    EncodeMuLaw(pcm.data(), mulaw.data(), pcm.size(), &n);
    int differences = 0;
    for (int v = -32768; v <= 32767; ++v) {
        const auto sample = static_cast<std::int16_t>(v);
        // The samples were pushed from -32768 upwards, so the shift by 32768 maps each value to
        // its position.
        const std::size_t i = static_cast<std::size_t>(v + 32768);
        if (alaw[i] != ReferenceALaw(sample) || mulaw[i] != ReferenceMuLaw(sample)) {
            // Every mismatch is counted, but only the first five are printed, to keep a broad
            // failure readable.
            if (++differences <= 5)
                ADD_FAILURE() << "sample " << v;
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(TalkEncoding, FrameCarriesHeaderCodecAndLittleEndianCount)
{
    auto pcm = Pcm({0, -1, 1000});
    pcm.push_back(0x7F);  // an odd last byte is not a sample
    std::vector<std::uint8_t> frame(kTalkFrameBufferSize, 0xEE);
    std::size_t length = 0;
    ASSERT_EQ(PackTalkFrame(TALK_CODEC_MULAW, pcm.data(), pcm.size(), frame.data(), frame.size(), &length), 0);
    // Three samples plus the 8 header bytes.
    EXPECT_EQ(length, 11u);
    const std::vector<std::uint8_t> expected = {0x00, 0x00, 0x01, 0xF0, 0x0A, 0x02, 0x03, 0x00, 0xFF, 0x7F, 0xCE};
    EXPECT_EQ(std::vector<std::uint8_t>(frame.begin(), frame.begin() + 11), expected);
    // The filler directly after the frame is intact, so the odd byte produced no code.
    EXPECT_EQ(frame[11], 0xEE);

    // Empty audio is not an error: the result is a header with count 0.
    ASSERT_EQ(PackTalkFrame(TALK_CODEC_ALAW, pcm.data(), 0, frame.data(), frame.size(), &length), 0);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(frame[4], 0x0E);
    EXPECT_EQ(frame[6], 0);
}

TEST(TalkEncoding, FullBufferFitsAndOneMoreSampleIsRefused)
{
    std::vector<std::uint8_t> pcm((kTalkMaxPcmPerFrame + 2), 0);
    // The 16 extra bytes lie beyond the capacity passed in and reveal a write past it.
    std::vector<std::uint8_t> frame(kTalkFrameBufferSize + 16, 0xEE);
    std::size_t length = 0;
    ASSERT_EQ(PackTalkFrame(TALK_CODEC_ALAW, pcm.data(), kTalkMaxPcmPerFrame, frame.data(), kTalkFrameBufferSize,
                            &length),
              0);
    EXPECT_EQ(length, kTalkFrameBufferSize);
    // The count 2040 is 0x07F8, stored low byte first.
    EXPECT_EQ(frame[6], 0xF8);
    EXPECT_EQ(frame[7], 0x07);

    // Refilled so that the checks below show that the refused call wrote neither a header nor
    // anything past the capacity.
    std::fill(frame.begin(), frame.end(), 0xEE);
    EXPECT_EQ(PackTalkFrame(TALK_CODEC_ALAW, pcm.data(), pcm.size(), frame.data(), kTalkFrameBufferSize, &length), -1);
    EXPECT_EQ(frame[kTalkFrameBufferSize], 0xEE);
    EXPECT_EQ(frame[0], 0xEE);
}

TEST(TalkEncoding, MissingPointersFailAndOtherCodecsWriteNothing)
{
    auto pcm = Pcm({5});
    std::uint8_t frame[16] = {};
    std::size_t length = 99;
    EXPECT_EQ(PackTalkFrame(TALK_CODEC_ALAW, nullptr, 2, frame, sizeof frame, &length), -1);
    EXPECT_EQ(PackTalkFrame(TALK_CODEC_ALAW, pcm.data(), 2, nullptr, sizeof frame, &length), -1);
    EXPECT_EQ(PackTalkFrame(TALK_CODEC_ALAW, pcm.data(), 2, frame, sizeof frame, nullptr), -1);
    // An unknown codec returns 0 like a success; the untouched length of 99 is what tells the two
    // apart.
    EXPECT_EQ(PackTalkFrame(7, pcm.data(), 2, frame, sizeof frame, &length), 0);
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(frame[0], 0);
}

}  // namespace

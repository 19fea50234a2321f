#pragma once
// G.711 encoding of the host's 16-bit PCM talk audio, framed with the 8-byte talk header the
// devices expect.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kTalkFrameHeaderSize = 8;
constexpr std::size_t kTalkFrameBufferSize = 2048;
// PCM bytes that fit one frame buffer: 2040 samples.
constexpr std::size_t kTalkMaxPcmPerFrame = (kTalkFrameBufferSize - kTalkFrameHeaderSize) * 2;

enum TalkCodec : std::int32_t { TALK_CODEC_ALAW = 0, TALK_CODEC_MULAW = 1 };

// Encode one code byte per little-endian sample of `pcm` (an odd last byte is ignored). `output`
// holds at least pcmLength / 2 bytes. Both return 1.
int EncodeALaw(const std::uint8_t* pcm, std::uint8_t* output, std::size_t pcmLength, std::size_t* encoded);
int EncodeMuLaw(const std::uint8_t* pcm, std::uint8_t* output, std::size_t pcmLength, std::size_t* encoded);

// Builds header and encoded samples in `frame`. 0 on success (frameLength = samples + 8), -1 when a
// pointer is missing or the frame would not fit `frameCapacity`; any codec but A-law and µ-law
// returns 0 and writes nothing.
int PackTalkFrame(std::int32_t codec, const std::uint8_t* pcm, std::size_t pcmLength, std::uint8_t* frame,
                  std::size_t frameCapacity, std::size_t* frameLength);

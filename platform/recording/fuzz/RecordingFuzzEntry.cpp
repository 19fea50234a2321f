/*
 * Runs one fuzz input through one of three readers of outside data. The first byte modulo 3
 * chooses: 0 opens the rest as a whole recording, 1 parses it as a talk file, 2 streams it.
 * Results are dropped, since the run is only there to reach the parsing and indexing code.
 */
#include "RecordingFuzzEntry.h"

#include <algorithm>
#include <vector>

#include "recording/RecordingFile.h"

int RecordingFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::span<const std::uint8_t> body(data + 1, size - 1);
    if (data[0] % 3 == 2) {
        // The stream parser, fed in pieces whose sizes the input's bytes choose.
        recording::RecordingStreamParser parser;
        std::size_t at = 0;
        recording::FrameEntry frame;
        std::vector<std::uint8_t> audio;
        while (at < body.size()) {
            // The byte at the read position sets the size, from 1 to 97, so each round advances
            // and the loop ends. A byte of 100 gives 1 + 3 = 4, cut to what is left.
            std::size_t piece = std::min<std::size_t>(body.size() - at, 1 + body[at] % 97);
            parser.Feed(body.subspan(at, piece));
            at += piece;
            while (parser.Next(frame, audio)) {
            }
        }
    } else if (data[0] % 3 == 0) {
        recording::RecordingReader reader;
        if (reader.OpenBytes(std::vector<std::uint8_t>(body.begin(), body.end()))) {
            // Every indexed frame's audio and picture must be reachable without reading past the data.
            std::vector<std::uint32_t> pixels(16 * 12);
            VideoFrame frame{pixels.data(), 16, 12, 16, 1, 16, 12};
            std::size_t audio = 0;
            for (std::size_t i = 0; i < reader.Frames().size(); ++i)
                audio += reader.Audio(reader.Frames()[i]).size();
            if (!reader.Frames().empty())
                reader.Render(frame, reader.Frames().size() - 1);
            (void)reader.LengthMs();
            (void)audio;
        }
    } else {
        recording::TalkKind kind;
        std::vector<std::uint8_t> alaw;
        recording::ParseTalkBytes(body, kind, alaw);
    }
    return 0;
}

#include "RecordingFuzzEntry.h"

#include <vector>

#include "recording/RecordingFile.h"

int RecordingFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::span<const std::uint8_t> body(data + 1, size - 1);
    if (data[0] % 2 == 0) {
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

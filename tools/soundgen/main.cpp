// soundgen: writes the program's alarm sound, a short two-tone chime, as a 16-bit mono PCM WAV
// file. The alarm engine plays it in a loop while an alarm's sound linkage lasts, so it ends with a
// pause that keeps the repeats apart.
//
//   soundgen --out <file.wav>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 16000;

struct Tone {
    double hertz;
    double seconds;
};

// A struck tone: a quick rise, then a decay, with a little of the octave above for a bell's edge.
void AddTone(std::vector<std::int16_t>& samples, const Tone& tone)
{
    const int count = static_cast<int>(tone.seconds * kRate);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double rise = std::min(1.0, t / 0.008);
        const double envelope = rise * std::exp(-t * 5.0);
        const double phase = 2.0 * std::numbers::pi * tone.hertz * t;
        const double wave = std::sin(phase) + 0.25 * std::sin(2.0 * phase);
        samples.push_back(static_cast<std::int16_t>(std::lround(wave / 1.25 * envelope * 0.6 * 32767.0)));
    }
}

void Put(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string Wav(const std::vector<std::int16_t>& samples)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, dataBytes, 4);
    for (std::int16_t sample : samples)
        Put(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
        std::fprintf(stderr, "usage: soundgen --out <file.wav>\n");
        return 2;
    }
    std::vector<std::int16_t> samples;
    for (const Tone& tone : {Tone{988.0, 0.22}, Tone{784.0, 0.45}})
        AddTone(samples, tone);
    samples.resize(samples.size() + kRate * 4 / 10, 0);

    const std::filesystem::path path = argv[2];
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        const std::string bytes = Wav(samples);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "soundgen: cannot write %s: %s\n", path.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}

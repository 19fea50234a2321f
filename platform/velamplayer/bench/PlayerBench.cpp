// The media player's costs, each next to a reference measured in the same run:
//   PlayerPanes      ports playing recordings into panes at 25 frames a second, as CPU seconds per
//                    second of video, against memcpy of the same pixels and against the device-logic
//                    simulator's live streams into panes of the same sizes;
//   AviConversion    frames per second of a stream port converting a recording to AVI, against
//                    libjpeg encoding the same frames alone, and the speed of an hour against real time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "AviConverter.h"
#include "JpegEncode.h"
#include "corvex/Corvex.h"
#include "corvex/CorvexSimulator.h"
#include "recording/RecordingFile.h"
#include "SiteBench.h"
#include "velamplayer/VelaMPlayer.h"
#include "video/VideoSurface.h"
#include "win/Mmsystem.h"

namespace {

// The folder name carries the process id, so two runs at once do not share files. Both benchmarks
// delete the folder at their end, and the next call makes it again.
std::filesystem::path Scratch()
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("player-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// AviConversion repeats the name, channel text, seed and begin time for its own pictures; a change
// here must be made there too, or libjpeg is timed on different frames.
recording::RecordingInfo Info(int width, int height)
{
    recording::RecordingInfo info;
    info.deviceName = "Lobby DVR";
    info.channelText = "CH01 Entrance PLAYBACK";
    info.seed = 3;
    info.frameRate = 25;
    info.beginUnixMs = 1700000000000LL;
    info.width = width;
    info.height = height;
    info.recordKind = 1;
    return info;
}

// CPU seconds per second of wall time while the panes play for two seconds.
double MeasureCpu(double seconds)
{
    // The CPU time is that of the whole process, so anything else still running is counted as
    // well. It is divided by the measured wall time because a sleep may last longer than asked:
    // 0.5 CPU seconds over 2.0 seconds gives 0.25, and several busy threads can push the result
    // above 1.
    double cpuBefore = ProcessCpuSeconds();
    auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    return (ProcessCpuSeconds() - cpuBefore) / wall;
}

// The simulator's live streams into the same panes, for the comparison.
double LiveStreamsCpu(int panes, int width, int height)
{
    std::filesystem::path folder = Scratch() / "site";
    std::filesystem::create_directories(folder);
    for (const char* name : {"Site.xml", "Users.xml"})
        std::filesystem::copy_file(std::string(VELA_SOURCE_DIR) + "/dist/admin/" + name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    // The stream rate equals the recordings' 25 frames a second, so both sides show the same
    // number of pictures. The unnamed stream closes at the end of the statement, which puts the
    // settings on disk before the login.
    std::ofstream(folder / "Simulator.ini") << "[Site]\nLively=0\nLoginDelay=0\nConnectDelay=0\nFrameRate=25\n";
    ICorvex* corvex = CreateCorvex();
    LogInAsAdministrator(corvex, folder.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < panes; ++i)
        OpenPaneStream(corvex, 0x6000 + i, "1002", i, false, width, height);
    // Keeps the start of the streams out of the measurement; PlayerPanes waits equally long before
    // its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double cpu = MeasureCpu(2.0);
    DeleteCorvex(corvex);
    for (int i = 0; i < panes; ++i)
        UnregisterVideoSurface(WindowFromId(0x6000 + i));
    return cpu;
}

// Measures the player inside the timed loop and both references after it, then reports them as
// counters. The counters are the result; the iteration time is just the fixed length of the
// measurement.
void PlayerPanes(benchmark::State& state)
{
    // Four panes get a quarter of the grid each, 706 / 2 = 353 by 578 / 2 = 289; any other count
    // gets full-HD panes.
    const int panes = static_cast<int>(state.range(0));
    // The playback page's 706 x 578 grid in four panes, or one full-HD picture.
    const int width = panes == 4 ? 353 : 1920, height = panes == 4 ? 289 : 1080;
    PlatformSound::SetSink(PlatformSoundSink::Silent);
    std::filesystem::path folder = Scratch();
    std::string path = (folder / "ten-minutes.dav").string();
    // Ten minutes are 600000 ms, far more than the few seconds played, so no port reaches the end
    // of the file while it is measured. The recording is full HD for both pane counts; only the
    // surfaces change size.
    recording::WriteRecordedSpan(path, Info(1920, 1080), 600000);
    CVelaMPlayer* player = CVelaMPlayer::Instance(true);
    std::vector<long> ports;
    for (int i = 0; i < panes; ++i) {
        HWND window = WindowFromId(0x7000 + i);
        RegisterVideoSurface(window, nullptr);
        SetVideoSurfaceTarget(window, width, height, true);
        long port = player->CreateVelaDChannel(VELA_DEV_DAHUA, nullptr, nullptr, 0);
        player->OpenFile(port, path.c_str(), nullptr, nullptr, nullptr, nullptr);
        player->StartPlay(port, window);
        ports.push_back(port);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double cpu = 0;
    for (auto _ : state) {
        cpu = MeasureCpu(2.0);
        state.SetIterationTime(2.0);
    }
    // The ports must be gone before LiveStreamsCpu runs: its figure covers the whole process and
    // would otherwise include the player's threads. Each surface is unregistered after the port
    // that draws into it.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        player->StopPlay(ports[i]);
        player->CloseFile(ports[i]);
        player->DelVelaDChannel(ports[i]);
        UnregisterVideoSurface(WindowFromId(0x7000 + static_cast<int>(i)));
    }
    double copy = MemcpySecondsPerVideoSecond(panes, width, height);
    double live = LiveStreamsCpu(panes, width, height);
    state.counters["player_cpu_s_per_video_s"] = cpu;
    state.counters["live_cpu_s_per_video_s"] = live;
    state.counters["memcpy_s_per_video_s"] = copy;
    // With 0.30 CPU seconds for the player and 0.10 for the copy the ratio is 3. A reference of
    // zero yields 0 instead of a division by zero.
    state.counters["player_ratio_to_memcpy"] = copy > 0 ? cpu / copy : 0;
    state.counters["live_ratio_to_memcpy"] = copy > 0 ? live / copy : 0;
    state.counters["player_to_live"] = live > 0 ? cpu / live : 0;
    std::filesystem::remove_all(folder);
}

// Handed to the port as its user word, so it has to outlive the port; AviConversion deletes the
// port within the same iteration.
struct Conversion {
    CVelaMPlayer* player = nullptr;
    long port = -1;
    std::string target;
    bool started = false;
};

// Starts the conversion at the first video frame, since the picture size is taken from the frame
// itself. Calling back into the player is allowed here because callbacks never run under the
// library's locks.
void OnFrame(HWND, const BYTE*, long, const VELA_FRAME_INFO* info, void* user, int)
{
    auto* c = static_cast<Conversion*>(user);
    // Audio frames have type 1 and are passed over.
    if (!c->started && info->frameType >= 3) {
        c->player->StartAVIResizeConvert(c->port, c->target.c_str(), info->width, info->height);
        c->started = true;
    }
}

void AviConversion(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int seconds = 20;
    const int frames = seconds * 25;
    std::filesystem::path folder = Scratch();
    std::string source = (folder / "download.dad").string();
    recording::WriteRecordedSpan(source, Info(width, height), seconds * 1000);
    std::ifstream in(source, std::ios::binary);
    // The whole recording is read into memory first, so the timed part does not include reading it
    // from disk.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    CVelaMPlayer* player = CVelaMPlayer::Instance(true);
    double convertSeconds = 0;
    for (auto _ : state) {
        Conversion c;
        c.player = player;
        c.target = (folder / "download.avi").string();
        std::filesystem::remove(c.target);
        c.port = player->CreateVelaDChannel(VELA_DEV_DAHUA, OnFrame, &c, 0);
        auto start = std::chrono::steady_clock::now();
        // The buffer of 0x100000 bytes holds two of the 524288-byte blocks fed below. A block
        // larger than the buffer would be refused forever, so the block size must stay within it.
        player->OpenStream(c.port, nullptr, 0x100000);
        player->StartPlay(c.port, nullptr);
        // A refused block is offered again after a millisecond, because the position moves only on
        // success. A recording of 1200000 bytes goes in as 524288, 524288 and 151424.
        for (std::size_t at = 0; at < bytes.size();) {
            DWORD size = static_cast<DWORD>(std::min<std::size_t>(524288, bytes.size() - at));
            if (player->InputData(c.port, bytes.data() + at, size))
                at += size;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // All bytes may be in the buffer before the first frame is decoded; stopping before
        // OnFrame has started the conversion would leave nothing to stop.
        while (!c.started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Has to come before StopPlay and CloseStream, as it converts the frames already fed and
        // completes the file.
        player->StopAVIResizeConvert(c.port);
        player->StopPlay(c.port);
        player->CloseStream(c.port);
        player->DelVelaDChannel(c.port);
        // The old target was removed before the clock started, so a file found here belongs to
        // this conversion.
        while (!std::filesystem::exists(c.target))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        convertSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(convertSeconds);
    }
    // libjpeg alone on the same frames, drawn beforehand.
    std::vector<std::vector<std::uint32_t>> pictures(25, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height));
    recording::PatternLabel label{"Lobby DVR", "CH01 Entrance PLAYBACK", 3};
    // One second of pictures, 40 ms apart, is drawn outside the timing and then encoded 20 times
    // over to reach the 500 frames.
    for (int i = 0; i < 25; ++i) {
        VideoFrame frame{pictures[i].data(), width, height, width, 1, width, height};
        recording::RenderTestPattern(frame, label, 1700000000000LL + 40 * i);
    }
    std::vector<std::uint8_t> jpeg;
    auto start = std::chrono::steady_clock::now();
    // Quality 85 must match the converter's kQuality. This loop runs on one thread while the
    // converter has two workers, so convert_to_libjpeg_time can fall below 1.
    for (int i = 0; i < frames; ++i)
        velamplayer::EncodeJpeg(pictures[i % 25].data(), width, height, width, 85, jpeg);
    double jpegSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // If 500 frames convert in 5 seconds, this is 100 frames a second and the speed is 20 / 5 = 4
    // times real time, or 15 minutes for an hour.
    state.counters["convert_fps"] = frames / convertSeconds;
    state.counters["libjpeg_fps"] = frames / jpegSeconds;
    state.counters["convert_to_libjpeg_time"] = convertSeconds / jpegSeconds;
    state.counters["hour_faster_than_real_time"] = seconds / convertSeconds;
    std::filesystem::remove_all(folder);
}

}  // namespace

// Manual time makes the library use the values given to SetIterationTime, and a fixed count of one
// keeps it from repeating these long passes.
BENCHMARK(PlayerPanes)->Arg(4)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(AviConversion)->Args({704, 576})->Args({1280, 720})->Args({1920, 1080})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();

/*
 * Gives each player test the same start: a virtual clock, two registered 64 by 48 video surfaces
 * and a folder of its own, all undone afterwards. The player is one object for the whole process,
 * so ports would outlive a test; NewPort notes them and TearDown deletes them. Recording writes a
 * file from the values in Info, and Pattern renders what such a recording should show at a given
 * time, for comparison with Picture.
 */
#pragma once
// A media player test: the platform clock in virtual mode, a scratch folder with recordings made for
// the test, a window with a video surface, and the silent sound sink.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording/RecordingFile.h"
#include "recording/TestPattern.h"
#include "velamplayer/VelaMPlayer.h"
#include "video/VideoSurface.h"
#include "win/Mmsystem.h"
#include "win/PcmStream.h"
#include "win/Threads.h"
#include "win/Time.h"

class PlayerTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kWindow = 0x3101;
    static constexpr std::int32_t kZoom = 0x3102;
    static constexpr std::int64_t kBegin = 1699869600000LL;  // 2023-11-13 10:00:00 UTC

    void SetUp() override
    {
        PlatformClock::SetTimeZone("UTC");
        // The virtual time is about 36 hours after kBegin, so the recordings lie in the past.
        PlatformClock::SetVirtual(1700000000000LL, 1000);
        PlatformSound::SetSink(PlatformSoundSink::Silent);
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for the tests within one process.
        folder = std::filesystem::temp_directory_path() /
                 ("velamplayer-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder);
        for (std::int32_t window : {kWindow, kZoom}) {
            RegisterVideoSurface(WindowFromId(window), [] {});
            SetVideoSurfaceTarget(WindowFromId(window), 64, 48, true);
        }
        player = CVelaMPlayer::Instance(true);
        ASSERT_NE(player, nullptr);
    }

    void TearDown() override
    {
        // Ports go first, while the windows, the files and the virtual clock they may be using are
        // still there.
        for (long port : ports)
            player->DelVelaDChannel(port);
        for (std::int32_t window : {kWindow, kZoom})
            UnregisterVideoSurface(WindowFromId(window));
        std::filesystem::remove_all(folder);
        PlatformSound::SetSink(PlatformSoundSink::Automatic);
        PlatformClock::SetReal();
    }

    // The two names and the seed must stay the same as in Pattern, or comparisons of pictures
    // fail.
    static recording::RecordingInfo Info(int width = 320, int height = 240)
    {
        recording::RecordingInfo info;
        info.deviceName = "Gate camera";
        info.channelText = "CH01 Gate PLAYBACK";
        info.seed = 11;
        info.frameRate = 25;
        info.beginUnixMs = kBegin;
        info.width = width;
        info.height = height;
        info.recordKind = 1;
        return info;
    }

    std::string Recording(const char* name, std::int64_t lengthMs, int width = 320, int height = 240)
    {
        std::string path = (folder / name).string();
        EXPECT_TRUE(recording::WriteRecordedSpan(path, Info(width, height), lengthMs));
        return path;
    }

    long NewPort(VelaDecodeCallback decoded = nullptr, void* user = nullptr,
                 VelaPlay_Dev_Type type = VELA_DEV_DAHUA)
    {
        long port = player->CreateVelaDChannel(type, decoded, user, 0);
        EXPECT_GE(port, 0);
        if (port >= 0)
            ports.push_back(port);
        return port;
    }

    // For a port the test has deleted itself. Its number can be given out again, so it must not
    // stay in the list.
    void Forget(long port) { ports.erase(std::remove(ports.begin(), ports.end(), port), ports.end()); }

    std::vector<std::uint32_t> Picture(std::int32_t window = kWindow)
    {
        std::vector<std::uint32_t> copy;
        ReadVideoFrame(WindowFromId(window), [&](const VideoFrame& f) {
            // The stride counts pixels, not bytes. The copy is made inside the callback and
            // includes row padding if the stride exceeds the width.
            copy.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.stride) * f.height);
        });
        return copy;
    }

    // The default size matches the surfaces set up in SetUp, so the result can be compared with
    // Picture pixel by pixel.
    static std::vector<std::uint32_t> Pattern(std::int64_t timeMs, int width = 64, int height = 48)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        VideoFrame frame{pixels.data(), width, height, width, 1, width, height};
        recording::RenderTestPattern(frame, recording::PatternLabel{"Gate camera", "CH01 Gate PLAYBACK", 11}, timeMs);
        return pixels;
    }

    // A file that can't be opened gives an empty vector, not an error.
    static std::vector<std::uint8_t> ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    CVelaMPlayer* player = nullptr;
    std::filesystem::path folder;
    std::vector<long> ports;

private:
    static inline int counter = 0;
};

// Face detection on a playing channel (1101 start, 1102 stop): while it runs the site reports a
// face every few seconds of the platform clock (1103), each a small picture it draws and writes
// as a bitmap into the "Face" folder of the program folder.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Simulator.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "recording/TestPattern.h"
#include "win/Time.h"
#include "win/WholeFile.h"

namespace corvex {
namespace {

constexpr std::uint32_t kFaceIntervalMs = 3000;
constexpr int kFaceWidth = 96;
constexpr int kFaceHeight = 112;

LogicCommand FaceRecord(int code, int result, int channel, std::int32_t detection, const std::string& deviceId)
{
    LogicCommand record = MakeLogicCommand(code);
    record.value = result;
    record.channel = channel;
    // Made unsigned first, so that widening adds zero bits and not copies of the sign.
    record.wide40 = static_cast<std::uint32_t>(detection);
    CopyFixedText(record.deviceId, 32, deviceId.c_str());
    return record;
}

// Packs the parts as 0x00RRGGBB: Rgb(0x2A, 0x33, 0x40) is 0x2A3340. WriteBitmap relies on this
// order when it takes the pixels apart.
std::uint32_t Rgb(int r, int g, int b)
{
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

void FillEllipse(VideoFrame& frame, double cx, double cy, double rx, double ry, std::uint32_t colour)
{
    // Goes over the whole frame and tests each pixel's centre, hence the 0.5. A shape that reaches
    // over the edge is simply clipped, and later shapes paint over earlier ones.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                frame.pixels[y * frame.stride + x] = colour;
        }
}

// A face-like picture that differs from face to face: the skin, hair and mouth follow the face's
// number, the channel and the time of day are written on it.
std::vector<std::uint32_t> DrawFace(int channel, int number, std::int64_t time)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kFaceWidth) * kFaceHeight, Rgb(0x2A, 0x33, 0x40));
    // The frame borrows the vector's memory, so the vector must not be resized while it is drawn
    // on.
    VideoFrame frame{pixels.data(), kFaceWidth, kFaceHeight, kFaceWidth, 1, kFaceWidth, kFaceHeight};
    static const std::uint32_t skins[] = {Rgb(0xF1, 0xC2, 0x9A), Rgb(0xD9, 0xA0, 0x6E), Rgb(0xA8, 0x72, 0x4A),
                                          Rgb(0xE8, 0xB8, 0x90), Rgb(0x7A, 0x50, 0x34)};
    static const std::uint32_t hairs[] = {Rgb(0x20, 0x18, 0x10), Rgb(0x6B, 0x45, 0x20), Rgb(0xC8, 0xA0, 0x50),
                                          Rgb(0x90, 0x90, 0x90)};
    // Skin and hair change at different rates, so that neighbouring faces differ: face 7 gets skin
    // 7 % 5 = 2 and hair 3 % 4 = 3, while face 6 has skin 1 and the same hair.
    const std::uint32_t skin = skins[static_cast<std::size_t>(number) % std::size(skins)];
    const std::uint32_t hair = hairs[static_cast<std::size_t>(number / 2) % std::size(hairs)];
    const double cx = kFaceWidth / 2.0;
    // The hair is drawn first and the skin over it. Hair covers rows 14 to 86 and skin 26 to 90,
    // so hair stays visible above the forehead and at the sides.
    FillEllipse(frame, cx, 50, 30, 36, hair);
    FillEllipse(frame, cx, 58, 26, 32, skin);
    for (double side : {-1.0, 1.0}) {
        FillEllipse(frame, cx + side * 11, 50, 6, 4, Rgb(0xFF, 0xFF, 0xFF));
        FillEllipse(frame, cx + side * 11, 50, 2.5, 2.5, Rgb(0x30, 0x40, 0x60));
    }
    FillEllipse(frame, cx, 62, 2.5, 6, Rgb(0xB0, 0x70, 0x50));
    const double smile = 3 + number % 4;
    FillEllipse(frame, cx, 75, 10, smile, Rgb(0x90, 0x30, 0x30));
    // The same ellipse in skin colour, moved up by half its height radius, hides the upper part of
    // the mouth and leaves a curved lower lip. Face 5 has radius 4: the mouth spans rows 71 to 79
    // and the cover 69 to 77.
    FillEllipse(frame, cx, 75 - smile / 2, 10, smile, skin);

    std::tm local{};
    PlatformLocalTime(static_cast<std::time_t>(time), &local);
    char text[32];
    std::snprintf(text, sizeof text, "CH%d #%d", channel, number);
    recording::DrawPatternText(frame, 3, 3, 1, text, Rgb(0xFF, 0xFF, 0x60));
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    recording::DrawPatternText(frame, 3, kFaceHeight - 11, 1, text, Rgb(0xFF, 0xFF, 0xFF));
    return pixels;
}

// Writes the lowest byte first, as the bitmap format wants, whatever the machine's own byte order:
// 2835 is 0x0B13 and becomes 13 0B.
void PutLittle(std::vector<char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit, bottom-up Windows bitmap file.
bool WriteBitmap(const std::filesystem::path& path, const std::vector<std::uint32_t>& pixels, int width, int height)
{
    // Bitmap rows are padded to a multiple of four bytes. A width of 96 gives 288 and needs no
    // padding; a width of 97 gives 291 and is rounded up to 292.
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<char> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLittle(out, 54 + imageBytes, 4);
    PutLittle(out, 0, 4);
    // The pixels start at 54, after a file header of 14 bytes and an information header of 40. The
    // order and widths of these calls are the format itself, so a field added or dropped shifts
    // all that follows.
    PutLittle(out, 54, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, static_cast<std::uint32_t>(width), 4);
    // A positive height tells readers that the bottom row comes first, which the loop below must
    // match.
    PutLittle(out, static_cast<std::uint32_t>(height), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 24, 2);
    PutLittle(out, 0, 4);
    PutLittle(out, imageBytes, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 0, 4);
    PutLittle(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            // Blue, green, red is the order in the file, so the lowest byte goes out first.
            out.push_back(static_cast<char>(p & 0xFF));
            out.push_back(static_cast<char>((p >> 8) & 0xFF));
            out.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // The view is given its size, as the data is full of zero bytes that would end a plain C
    // string. A folder that could not be made shows up here as a failed write.
    return WriteWholeFile(path.string(), std::string_view(out.data(), out.size()));
}

}  // namespace

std::filesystem::path CorvexSimulator::FaceFolderLocked() const
{
    // The program's "admin" folder lies in its program folder; a bare site folder keeps its own.
    const std::filesystem::path admin(adminFolder);
    // "site/admin" gives "site/Face", next to the admin folder, while "bare" gives "bare/Face"
    // inside it.
    if (admin.filename() == "admin" && admin.has_parent_path())
        return admin.parent_path() / "Face";
    return admin / "Face";
}

// Checks the channel, registers a detection, answers, and then posts the first tick. The answer
// goes out on refusal too, with detection 0.
void CorvexSimulator::HandleFaceDetectStart(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    int result = 0;
    std::int32_t detection = 0;
    std::uint64_t current = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(record.code);
        const SiteObject* device = FindObjectLocked("Device", deviceId);
        const bool playing = std::any_of(streams.begin(), streams.end(), [&](const std::unique_ptr<SimStream>& stream) {
            return stream->deviceId == deviceId && stream->channel == record.channel;
        });
        // The order decides which reason is reported: an unknown device or channel first, then a
        // device off line, and last a channel that is not playing.
        if (device == nullptr || !ChannelExistsLocked(deviceId, record.channel))
            result = kResultNoSuchDevice;
        else if (!device->Online())
            result = kResultDisconnected;
        else if (!playing)
            result = kResultInvalidOperation;
        if (result == 0) {
            // A new start of the same channel replaces the detection running there.
            detection = 0x100 + static_cast<std::int32_t>(++faceDetectionSerial);
            // The detection value is 0x100 plus a running serial, so serial 1 gives 257.
            // Overwriting the entry also retires the older chain of ticks, which finds a value
            // that is not its own and ends.
            faceDetections[{deviceId, record.channel}] = FaceDetection{detection, 0};
            current = session;
        }
    }
    Deliver({FaceRecord(LOGIC_CMD_FACE_DETECT_START, result, record.channel, detection, deviceId)}, {});
    if (result == 0) {
        const ChannelKey key{deviceId, record.channel};
        loop.Post(kFaceIntervalMs, [this, current, key, detection] { FaceTick(current, key, detection); });
    }
}

// Looks at the detection under the lock, draws and writes the picture without it, and posts itself
// again. The chain ends when the entry is gone, replaced or from an older session.
void CorvexSimulator::FaceTick(std::uint64_t expectedSession, const ChannelKey& key, std::int32_t detection)
{
    int number = 0;
    std::filesystem::path folder;
    bool online = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = faceDetections.find(key);
        if (found == faceDetections.end() || found->second.detection != detection)
            return;
        // The entry is still this tick's own but belongs to a session that is over, so it is
        // removed here.
        if (expectedSession != session) {
            faceDetections.erase(found);
            return;
        }
        const SiteObject* device = FindObjectLocked("Device", key.first);
        online = device != nullptr && device->Online();
        // Counted just while the device is on line, so time spent off line leaves no gap in the
        // face numbers.
        if (online)
            number = ++found->second.faces;
        folder = FaceFolderLocked();
    }
    // An off-line device sees no faces; the detection goes on when it is back.
    if (online) {
        const std::int64_t time = PlatformClock::NowUnixMs() / 1000;
        char name[96];
        // Face 5 of detection 257 on channel 2 of device D1 becomes face_D1_2_257_5.bmp. The
        // detection value in the name keeps a restarted detection, whose numbers begin again at 1,
        // from writing over earlier pictures.
        std::snprintf(name, sizeof name, "face_%s_%d_%d_%d.bmp", key.first.c_str(), key.second, detection, number);
        const std::filesystem::path path = folder / name;
        // The program is told of a face once its file is there to open. If the write fails, this
        // face is skipped and the detection carries on.
        if (WriteBitmap(path, DrawFace(key.second, number, time), kFaceWidth, kFaceHeight)) {
            LogicCommand face = FaceRecord(LOGIC_CMD_FACE_RESULT, 0, key.second, detection, key.first);
            face.part1 = kFaceWidth;
            face.part2 = kFaceHeight;
            face.word24 = static_cast<std::int32_t>(time);
            CopyFixedText(face.secondText, sizeof face.secondText, path.string().c_str());
            Deliver({face}, {});
        }
    }
    // Reached off line and after a failed write as well, so the interval keeps running through
    // both.
    loop.Post(kFaceIntervalMs, [this, expectedSession, key, detection] { FaceTick(expectedSession, key, detection); });
}

// Removing the entry is what stops the detection: the tick already queued is not cancelled, but it
// finds no entry and does not post another.
void CorvexSimulator::HandleFaceDetectStop(const LogicCommand& record)
{
    const std::string deviceId = Text(record.deviceId, sizeof record.deviceId);
    {
        std::lock_guard<std::mutex> guard(lock);
        CountRequestLocked(record.code);
        // The view's stop carries the detection value, the pane command's the window id: the
        // channel names the detection either way.
        faceDetections.erase({deviceId, record.channel});
    }
    // Nothing runs after a stop, whether or not it found the detection: it always succeeds.
    Deliver({FaceRecord(LOGIC_CMD_FACE_DETECT_STOP, 0, record.channel, record.value, deviceId)}, {});
}

}  // namespace corvex

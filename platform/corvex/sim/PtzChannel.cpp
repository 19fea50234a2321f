/*
 * Simulates a steerable camera and paints what it would see: a ring of numbered posts and coloured
 * blocks under a sky. Steering calls change the stored view at once, while a preset call glides,
 * with the position computed from the caller's clock on each read, so no thread or timer is
 * needed. During a glide the stored view already holds the end point, and steering simply switches
 * the glide off. One mutex guards view, glide and presets; painting works from a copy taken
 * through it.
 */
#include "PtzChannel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "recording/TestPattern.h"

namespace corvex {
namespace {

// Widths are full widths, which Render halves to compare with the distance from the centre.
// Heights are elevations, so negative values lie below the horizon.
constexpr double kPostWidth = 1.5;   // degrees
constexpr double kPostTop = 8;       // degrees above the horizon
constexpr double kPostBottom = -12;
constexpr double kBlockWidth = 9;
constexpr double kBlockTop = 4;
constexpr double kBlockBottom = -6;
// Colours are alpha, red, green, blue from the top byte down. Six colours serve twelve blocks, so
// blocks half a turn apart look the same.
constexpr std::uint32_t kBlockColours[] = {0xFFD04030, 0xFF3070D0, 0xFFE0C030, 0xFF40A050,
                                           0xFFA050C0, 0xFFE08030};

// fmod keeps the sign of its input, hence the correction: -30 becomes 330, and 725 becomes 5.
double Wrap(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// Signed distance from a to b on the circle, -180..180.
double Around(double a, double b)
{
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20. An
    // exact half turn stays +180.
    double d = Wrap(b - a);
    return d > 180 ? d - 360 : d;
}

// Scales each colour channel on its own and makes the result opaque. Above 100 percent the clamp
// matters: 240 at 160 percent would be 384 and spill into the next channel.
std::uint32_t Scale(std::uint32_t colour, int percent)
{
    auto channel = [&](int shift) {
        int value = static_cast<int>((colour >> shift) & 0xFF) * percent / 100;
        return static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Takes just the position and zoom; the name is left empty for the caller to fill, and focus, iris
// and the switches are not part of a preset.
PtzPreset AsPreset(const PtzView& view)
{
    return PtzPreset{{}, view.pan, view.tilt, view.zoom};
}

}  // namespace

// The caller holds the lock. While gliding, pan, tilt and zoom are interpolated linearly, with pan
// going the short way round: halfway from 350 to 10 is 0, not 180. After kGlideMs the clamp holds
// t at 1, so the glide flag can stay set without changing the result.
PtzView PtzChannel::ViewLocked(std::int64_t nowMs) const
{
    PtzView shown = view;
    if (!gliding)
        return shown;
    const double t = std::clamp(static_cast<double>(nowMs - glideStartMs) / kGlideMs, 0.0, 1.0);
    shown.pan = Wrap(glideFrom.pan + Around(glideFrom.pan, glideTo.pan) * t);
    shown.tilt = glideFrom.tilt + (glideTo.tilt - glideFrom.tilt) * t;
    shown.zoom = glideFrom.zoom + (glideTo.zoom - glideFrom.zoom) * t;
    return shown;
}

void PtzChannel::Move(int direction, std::int64_t speed)
{
    // Pan and tilt signs by direction code: 1 up, 2 down, 3 left, 4 right, then the diagonals,
    // which move a full step on both axes. Row 0 keeps the codes usable as indexes.
    static constexpr int kSteps[9][2] = {{0, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    if (direction < 1 || direction > 8 || speed <= 0)
        return;  // code 0 stops: a step camera has nothing running to stop
    std::lock_guard<std::mutex> hold(lock);
    view.label.clear();
    gliding = false;  // the view already holds the glide's end
    // Half a degree per speed step at zoom 1; finer as the view narrows.
    const double step = 0.5 * static_cast<double>(std::min<std::int64_t>(speed, 100)) / view.zoom;
    // Pan runs on round the circle while tilt stops at its limits. Speed 10 moves 5 degrees at
    // zoom 1 but 1 degree at zoom 5, and speeds above 100 count as 100.
    view.pan = Wrap(view.pan + kSteps[direction][0] * step);
    view.tilt = std::clamp(view.tilt + kSteps[direction][1] * step, -kMaxTilt, kMaxTilt);
}

// Direction 1 raises a value and 2 lowers it; others are ignored. Speed is pulled into 1..8, so a
// speed of 0 still moves by one step. An unknown part changes no value but does end a glide.
void PtzChannel::Lens(int part, int direction, std::int64_t speed)
{
    if (direction != 1 && direction != 2)
        return;
    const double sign = direction == 1 ? 1 : -1;
    const double amount = static_cast<double>(std::clamp<std::int64_t>(speed, 1, 8));
    std::lock_guard<std::mutex> hold(lock);
    gliding = false;  // the view already holds the glide's end
    switch (part) {
    // Zoom changes by a factor, so in and out undo each other away from the limits: speed 5
    // multiplies by 1.1 one way and divides by 1.1 the other.
    case 1: view.zoom = std::clamp(view.zoom * std::pow(1.0 + 0.02 * amount, sign), 1.0, kMaxZoom); break;
    case 2: view.focus = std::clamp(view.focus + static_cast<int>(sign * amount), 0, 100); break;
    case 3: view.iris = std::clamp(view.iris + static_cast<int>(sign * amount), 0, 100); break;
    default: break;
    }
}

// Moves relative to the current picture: 16384 is one full picture width or height, so x = 8192
// brings the right edge to the centre. The height assumes a 16:9 picture. Positive y points down
// the picture and therefore lowers the tilt.
void PtzChannel::Position(std::int64_t x, std::int64_t y, int factor)
{
    std::lock_guard<std::mutex> hold(lock);
    gliding = false;  // the view already holds the glide's end
    const double across = kFieldOfView / view.zoom;
    const double down = across * 9.0 / 16.0;
    view.pan = Wrap(view.pan + static_cast<double>(std::clamp<std::int64_t>(x, -16384, 16384)) / 16384.0 * across);
    view.tilt = std::clamp(view.tilt - static_cast<double>(std::clamp<std::int64_t>(y, -16384, 16384)) / 16384.0 * down,
                           -kMaxTilt, kMaxTilt);
    // Applied after the move, so the distances above use the old zoom. A positive factor
    // multiplies, a negative one divides (-2 halves the zoom) and 0 leaves it alone.
    if (factor > 0)
        view.zoom = std::clamp(view.zoom * factor, 1.0, kMaxZoom);
    else if (factor < 0)
        view.zoom = std::clamp(view.zoom / -static_cast<double>(factor), 1.0, kMaxZoom);
}

// For kind 1 the number is ignored; kind 4 knows numbers 1 and 2. Anything else returns false and
// changes nothing. A running glide carries on.
bool PtzChannel::Switch(std::int64_t kind, std::int64_t number, bool on)
{
    std::lock_guard<std::mutex> hold(lock);
    if (kind == 1)
        view.light = on;
    else if (kind == 4 && number == 1)
        view.aux1 = on;
    else if (kind == 4 && number == 2)
        view.aux2 = on;
    else
        return false;
    return true;
}

bool PtzChannel::CallPreset(int number, std::int64_t nowMs)
{
    std::lock_guard<std::mutex> hold(lock);
    const auto found = presets.find(number);
    if (found == presets.end())
        return false;
    // Read before the view is overwritten: if a glide is already running, the view holds its end
    // point, and the new glide has to start from the position shown now.
    const PtzView now = ViewLocked(nowMs);
    view.pan = now.pan;
    view.tilt = now.tilt;
    view.zoom = now.zoom;
    glideFrom = AsPreset(now);
    // A copy, so changing or deleting the preset during the glide does not affect where it ends.
    glideTo = found->second;
    glideStartMs = nowMs;
    gliding = true;
    // The end of the glide is where the camera will be; steering before then starts from it.
    view.pan = glideTo.pan;
    view.tilt = glideTo.tilt;
    view.zoom = glideTo.zoom;
    char label[64];
    // Fits the buffer, because both ways of storing a preset cut its name to 31 bytes.
    std::snprintf(label, sizeof label, "PRESET %d %s", number, found->second.name.c_str());
    view.label = label;
    return true;
}

// Stores the position shown at nowMs, which during a glide is a point on the way and not its goal.
// An existing preset with that number is replaced.
bool PtzChannel::SetPreset(int number, const std::string& name, std::int64_t nowMs)
{
    if (number < 1 || number > kMaxPresets)
        return false;
    std::lock_guard<std::mutex> hold(lock);
    PtzPreset preset = AsPreset(ViewLocked(nowMs));
    preset.name = name.substr(0, 31);
    presets[number] = preset;
    return true;
}

// Stores a given position without moving the camera. Values are brought into range, not refused: a
// pan of -10 is kept as 350.
bool PtzChannel::SetPresetAt(int number, const std::string& name, double pan, double tilt, double zoom)
{
    if (number < 1 || number > kMaxPresets)
        return false;
    std::lock_guard<std::mutex> hold(lock);
    presets[number] = PtzPreset{name.substr(0, 31), Wrap(pan), std::clamp(tilt, -kMaxTilt, kMaxTilt),
                                std::clamp(zoom, 1.0, kMaxZoom)};
    return true;
}

bool PtzChannel::DeletePreset(int number)
{
    std::lock_guard<std::mutex> hold(lock);
    return presets.erase(number) != 0;
}

// The text stays on the picture until Move clears it or a preset call replaces it.
void PtzChannel::ShowKey(std::int64_t keyCode)
{
    std::lock_guard<std::mutex> hold(lock);
    view.label = "KEY " + std::to_string(keyCode);
}

PtzView PtzChannel::View(std::int64_t nowMs) const
{
    std::lock_guard<std::mutex> hold(lock);
    return ViewLocked(nowMs);
}

// Returns a copy, so the caller can walk the list while other threads change the presets.
std::map<int, PtzPreset> PtzChannel::Presets() const
{
    std::lock_guard<std::mutex> hold(lock);
    return presets;
}

void PtzChannel::Render(VideoFrame& frame, std::int64_t nowMs) const
{
    if (frame.width <= 0 || frame.height <= 0)
        return;
    // One copy serves the whole frame, so the picture and its captions agree and the lock isn't
    // held while painting.
    const PtzView v = View(nowMs);
    // Iris 50 gives 40 + 60 = 100 percent, which leaves the colours as defined; the light adds 20
    // points on top.
    const int brightness = 40 + v.iris * 6 / 5 + (v.light ? 20 : 0);  // 40..160 percent
    const double across = kFieldOfView / v.zoom;
    const double down = across * frame.height / frame.width;

    // What the columns look at, as runs: 0 nothing standing, 1 a post, 2+k block k. Rows are then
    // filled run by run, which keeps the view as cheap as a plain fill.
    struct Run {
        int begin;
        int end;
        int what;
    };
    std::vector<Run> runs;
    for (int x = 0; x < frame.width; ++x) {
        // The half pixel samples each column at its centre, measured from the middle of the
        // picture.
        const double azimuth = Wrap(v.pan + (x + 0.5 - frame.width / 2.0) / frame.width * across);
        // Distance to the nearest multiple of 30. At 359.5 the rounding gives 360, which Around
        // treats as 0, so the distance is 0.5 and the column shows a post.
        const double fromPost = std::fabs(Around(std::round(azimuth / 30) * 30, azimuth));
        // Block centres lie midway between posts, at 15, 45 and so on. At 197 the block is 6,
        // centred on 195 and coloured as block 0. The remainder by 12 covers an azimuth that
        // rounding leaves at exactly 360.
        const int block = static_cast<int>(azimuth / 30) % 12;
        const double fromBlock = std::fabs(Around(block * 30.0 + 15, azimuth));
        const int what = fromPost <= kPostWidth / 2 ? 1 : fromBlock <= kBlockWidth / 2 ? 2 + block % 6 : 0;
        if (runs.empty() || runs.back().what != what)
            runs.push_back(Run{x, x + 1, what});
        else
            runs.back().end = x + 1;
    }
    std::uint32_t blockColours[6];
    for (int k = 0; k < 6; ++k)
        blockColours[k] = Scale(kBlockColours[k], brightness);
    const std::uint32_t post = Scale(0xFFF0F0F0, brightness);

    for (int y = 0; y < frame.height; ++y) {
        // Rows count downwards and elevation upwards, hence the subtraction.
        const double elevation = v.tilt - (y + 0.5 - frame.height / 2.0) / frame.height * down;
        std::uint32_t ground;
        if (elevation >= 0) {
            // The sky darkens away from the horizon, from red 150 and green 190 down to 60 and 100
            // at 45 degrees. The cap at 45 keeps the subtractions from going negative; the ground
            // below is capped the same way.
            const int fade = static_cast<int>(std::min(elevation, 45.0) * 2);
            ground = Scale(0xFF000000u | static_cast<std::uint32_t>(150 - fade) << 16 |
                               static_cast<std::uint32_t>(190 - fade) << 8 | 235u,
                           brightness);
        } else {
            const int shade = static_cast<int>(std::min(-elevation, 45.0) * 2);
            ground = Scale(0xFF000000u | static_cast<std::uint32_t>(80 + shade) << 16 |
                               static_cast<std::uint32_t>(110 + shade / 2) << 8 | 70u,
                           brightness);
        }
        const bool postRow = elevation <= kPostTop && elevation >= kPostBottom;
        const bool blockRow = elevation <= kBlockTop && elevation >= kBlockBottom;
        std::uint32_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride;
        // Rows above or below everything standing take a single fill. In the others a run whose
        // object doesn't reach this row is painted as ground.
        if (!postRow && !blockRow) {
            std::fill(row, row + frame.width, ground);
            continue;
        }
        for (const Run& run : runs) {
            const std::uint32_t colour = run.what == 1 && postRow     ? post
                                         : run.what >= 2 && blockRow ? blockColours[run.what - 2]
                                                                     : ground;
            std::fill(row + run.begin, row + run.end, colour);
        }
    }

    // Post numbers above the posts in view.
    const int scale = std::max(1, frame.height / 180);
    for (int k = 0; k < 12; ++k) {
        const double offset = Around(v.pan, k * 30.0);
        // The 5 degrees of slack keep a number whose post is just outside the picture, since part
        // of its text may still show.
        if (std::fabs(offset) > across / 2 + 5)
            continue;
        const int x = static_cast<int>(frame.width / 2.0 + offset / across * frame.width);
        // Placed one degree above the post's top and then 8 scaled pixels higher, so the text
        // clears the post at any zoom.
        const int y = static_cast<int>(frame.height / 2.0 - (kPostTop + 1 - v.tilt) / down * frame.height) - 8 * scale;
        recording::DrawPatternText(frame, x - 5 * scale, y, scale, std::to_string(k * 30), 0xFFFFFFFF);
    }

    // The time keeps a still camera's picture visibly live.
    const std::int64_t seconds = nowMs / 1000;
    char position[128];
    // The clock is plain arithmetic on nowMs with no time zone applied: 3725000 ms shows as
    // 01:02:05.
    std::snprintf(position, sizeof position, "PAN %5.1f  TILT %5.1f  ZOOM %4.1fX  FOCUS %d  IRIS %d  %02d:%02d:%02d",
                  v.pan, v.tilt, v.zoom, v.focus, v.iris, static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    recording::DrawPatternText(frame, 4 * scale, frame.height - 10 * scale, scale, position, 0xFFFFFFFF);
    std::string badges;
    if (v.light)
        badges += "LIGHT ";
    if (v.aux1)
        badges += "AUX1 ";
    if (v.aux2)
        badges += "AUX2 ";
    // Below the strip where the grid writes the pane's caption.
    const int top = std::max(24, frame.height / 10);
    if (!badges.empty())
        recording::DrawPatternText(frame, 4 * scale, top, scale, badges, 0xFFFFE040);
    if (!v.label.empty())
        recording::DrawPatternText(frame, 4 * scale, top + 10 * scale, scale * 2, v.label, 0xFFFFFFFF);
}

}  // namespace corvex

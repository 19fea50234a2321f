#pragma once
// A steerable camera of the simulated site: pan, tilt, zoom, focus, iris, light and two auxiliary
// outputs, and up to 128 presets. Its picture is a view into a wide scene of its own (sky,
// horizon, a numbered post every 30 degrees, coloured blocks) through a viewport that pan, tilt
// and zoom set, with the position and what was last called written over it. Shared between the
// simulator, which steers it from command records, and the stream workers that draw it.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "video/VideoSurface.h"

namespace corvex {

struct PtzView {
    double pan = 0;    // degrees, 0 <= pan < 360
    double tilt = 0;   // degrees, -kMaxTilt..kMaxTilt, positive up
    double zoom = 1;   // 1..20
    int focus = 50;    // 0..100
    int iris = 50;     // 0..100, drawn as brightness
    bool light = false;
    bool aux1 = false;
    bool aux2 = false;
    std::string label;  // the last preset called or remote key pressed
};

struct PtzPreset {
    std::string name;
    double pan = 0;
    double tilt = 0;
    double zoom = 1;
};

class PtzChannel {
public:
    static constexpr double kMaxTilt = 45;
    static constexpr double kMaxZoom = 20;
    static constexpr double kFieldOfView = 60;  // horizontal degrees at zoom 1
    static constexpr int kGlideMs = 1000;
    static constexpr int kMaxPresets = 128;

    // 601: one step per record in proportion to the speed; direction 1..8 as the panel sends it.
    void Move(int direction, std::int64_t speed);
    // 602: part 1 zoom, 2 focus, 3 iris; direction 1 add, 2 reduce.
    void Lens(int part, int direction, std::int64_t speed);
    // 607: re-centre on the offset (1/16384 of the picture, right and down positive) and zoom by
    // the factor, out when negative.
    void Position(std::int64_t x, std::int64_t y, int factor);
    // 608: kind 1 light, 4 auxiliary output (number 1 or 2). False for what the camera lacks.
    bool Switch(std::int64_t kind, std::int64_t number, bool on);
    // 603 operation 1: glides to the preset over about a second; false when it is unknown.
    bool CallPreset(int number, std::int64_t nowMs);
    // 603 operation 2: keeps the view as the preset; false for a number outside 1..128.
    bool SetPreset(int number, const std::string& name, std::int64_t nowMs);
    bool DeletePreset(int number);
    // A preset the site file gives.
    bool SetPresetAt(int number, const std::string& name, double pan, double tilt, double zoom);
    // A remote key (603 carrying "111").
    void ShowKey(std::int64_t keyCode);

    PtzView View(std::int64_t nowMs) const;
    std::map<int, PtzPreset> Presets() const;

    // Draws the camera's view into the frame.
    void Render(VideoFrame& frame, std::int64_t nowMs) const;

private:
    PtzView ViewLocked(std::int64_t nowMs) const;

    mutable std::mutex lock;
    PtzView view;                      // guarded by lock; during a glide it holds the glide's end
    std::map<int, PtzPreset> presets;  // guarded by lock
    bool gliding = false;              // guarded by lock
    PtzPreset glideFrom;               // guarded by lock
    PtzPreset glideTo;                 // guarded by lock
    std::int64_t glideStartMs = 0;     // guarded by lock
};

}  // namespace corvex

#pragma once
// The outside media player library as the program links it: one process-wide object that plays
// recording files (recording/RecordingFile.h) and fed streams of them into windows, through play
// ports.
//
// A port comes from CreateVelaDChannel and lives until DelVelaDChannel. A file port is opened with
// OpenFile and played with StartPlay on the port's own thread, on the platform clock, into the
// window's video surface; a stream port takes the bytes of a recording through InputData and
// decodes them as fast as they come when it has no window. Callbacks run on the port's thread,
// never under the library's locks. Every call with an unknown or released port fails (FALSE, 0,
// or -1 where a value is asked for) and does nothing else.

#include <cstdint>

#include "win/Types.h"

// The kinds of recording device a port is made for; every value is accepted and kept.
enum VelaPlay_Dev_Type : int {
    VELA_DEV_UNKNOWN = 0,
    VELA_DEV_DAHUA = 1,
    VELA_DEV_HIK = 2,
    VELA_DEV_VL = 3,
    VELA_DEV_XM = 11,
    VELA_DEV_BK = 12,
    VELA_DEV_QY = 15,
};

// What a decoded frame is: the program reads the width, height and frame type.
struct VELA_FRAME_INFO {
    std::int32_t width;
    std::int32_t height;
    std::int32_t timeStamp;  // ms since the recording's begin
    std::int32_t frameType;  // 3 video; 1 audio
    std::int32_t frameRate;
    std::int32_t reserved[3];
};
static_assert(sizeof(VELA_FRAME_INFO) == 32);

// A decoded frame: the port's window (null without one), 32-bit BGRA pixels of width x height rows
// top-down (or the A-law bytes of an audio frame), their size, the frame's description, the user
// word of CreateVelaDChannel and the port's device type. The data is valid during the call only.
using VelaDecodeCallback = void (*)(HWND window, const BYTE* data, long size, const VELA_FRAME_INFO* info,
                                    void* user, int deviceType);
// The index of an opened file is ready, or the file has played to its end.
using VelaFileCallback = void (*)(long port, void* user);

// Picture kinds of CapturePicture.
constexpr int VELA_PIC_BMP = 1;

class CVelaMPlayer {
public:
    // The process-wide player; made on the first call with create true, null before that.
    static CVelaMPlayer* Instance(bool create);

    // A port (0 or more), or -1 when all ports are taken.
    long CreateVelaDChannel(VelaPlay_Dev_Type type, VelaDecodeCallback decoded, void* user, int reserved);
    BOOL DelVelaDChannel(long port);

    // Opens a recording file (8-bit path); a foreign or damaged file fails, and StartPlay then too.
    // indexed is called once the frames are indexed, ended when playing reaches the file's end.
    BOOL OpenFile(long port, const char* path, VelaFileCallback indexed, void* indexedUser, VelaFileCallback ended,
                  void* endedUser);
    BOOL CloseFile(long port);
    // Plays into the window (null for a stream port that only decodes); non-zero when playing
    // started. A playing port goes back to normal speed.
    BOOL StartPlay(long port, HWND window);
    BOOL StopPlay(long port);
    BOOL Pause(long port, int pause);
    // One speed step up or down (-4..4: 1/8, 1/4, 1/3, 1/2, normal, 2, 3, 4, 8 times); the new step
    // is written back. FALSE at the end of the steps.
    BOOL Fast(long port, int* step);
    BOOL Slow(long port, int* step);
    BOOL PlayOneByOne(long port);
    BOOL PlayOneByOneBack(long port);
    // The fraction played, 0..1; 1 at the end of the file. SetPlayPos refuses values outside.
    BOOL SetPlayPos(long port, float position);
    float GetPlayPos(long port);
    // Seconds played and the file's length in seconds.
    DWORD GetPlayedTime(long port);
    DWORD GetFileTime(long port);
    // The 0-based index of the frame shown, and the number of frames.
    DWORD GetCurrentFrameNum(long port);
    DWORD GetFileTotalFrames(long port);
    // 0..65535.
    BOOL SetVolume(long port, WORD volume);
    WORD GetVolume(long port);
    BOOL PlaySoundShare(long port);
    BOOL StopSoundShare(long port);
    // Writes the frame shown as a picture (8-bit path; kind VELA_PIC_BMP).
    BOOL CapturePicture(long port, const char* path, int picType);
    // flag 1: shows the region (in the pixels of the port's window) of the port's picture in
    // window; flag 0: stops that, except that a region given for the window that shows one
    // replaces its region.
    BOOL SetWndRect(long port, HWND window, const RECT* rect, int flag);

    // Stream mode: a buffer of bufferSize bytes (header unused, may be null).
    BOOL OpenStream(long port, const BYTE* header, DWORD bufferSize);
    // FALSE when the block does not fit into the buffer now: offer it again later. A block larger
    // than the whole buffer never fits and fails at once.
    BOOL InputData(long port, const BYTE* data, DWORD size);
    BOOL CloseStream(long port);
    // Converts the frames the stream decodes into an AVI file (MJPEG) of width x height. Stop
    // converts every frame already fed, then completes the file.
    BOOL StartAVIResizeConvert(long port, const char* path, long width, long height);
    BOOL StopAVIResizeConvert(long port);

private:
    CVelaMPlayer() = default;
};

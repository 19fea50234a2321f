#pragma once
// PlaySound of WinMM. Only files are played (SND_FILENAME); WAV files with PCM samples of 8 or 16
// bits go to the machine's sound device through ALSA. A relative file name is looked for in the
// program's folder first, then in the current directory. When no device can be opened, nothing is
// heard and standard error says so once; with the silent sink a test has chosen, nothing is heard
// and nothing is said. Every request is recorded, so that callers can be checked.

#include "win/Types.h"

#include <string>
#include <vector>

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;
constexpr DWORD SND_PURGE = 0x0040;

// A null sound stops what plays. A new sound replaces the one playing, unless SND_NOSTOP is given
// (then the call fails). SND_LOOP needs SND_ASYNC. FALSE when the file cannot be read as a WAV
// file of a supported kind or the flags ask for what is not supported (memory, alias, resource).
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(LPCWSTR sound, HMODULE module, DWORD flags)
{
    return PlaySoundW(sound, module, flags);
}

// What the sound player was asked to do, in order; kept for both sinks.
struct PlatformSoundEvent {
    enum class Kind { Play, Stop };
    Kind kind;
    std::wstring file;  // empty for Stop
    DWORD flags;
    BOOL result;
};

enum class PlatformSoundSink {
    Automatic,  // the sound device when one opens, else silent
    Silent,
};

class PlatformSound {
public:
    static void SetSink(PlatformSoundSink sink);
    static std::vector<PlatformSoundEvent> History();
    static void ClearHistory();
    // The file of the sound playing now (a looping sound plays until stopped); empty when silent.
    static std::wstring Current();
    // True when the last started sound went to a real device.
    static bool LastWentToDevice();
};

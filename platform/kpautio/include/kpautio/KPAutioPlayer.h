#pragma once
// The audio player the local-recording page plays voice-talk files with: 8 kHz A-law bodies with
// the recording format's talk tail, played on the player's own thread on the platform clock
// through WinMM's PCM output. A file it cannot read does not open and nothing plays.

// The operations in the order of the library's table; results 0 done, -1 refused.
class IKPAutioPlayer {
public:
    /* 0 */ virtual ~IKPAutioPlayer() = default;
    // An 8-bit path (the ANSI code page); a file already open is closed first.
    /* 1 */ virtual int Open(const char* path) = 0;
    // Plays from a percentage of the file (0..100), from the start of a paused or ended file too.
    /* 2 */ virtual int Play(int percent) = 0;
    /* 3 */ virtual int Pause() = 0;
    /* 4 */ virtual int Stop() = 0;
    // 0..65535; 0 plays silence.
    /* 5 */ virtual int SetVolume(int volume) = 0;
    /* 6 */ virtual bool IsPlaying() = 0;
    // 0..100 of the file played; 100 once it has played to its end.
    /* 7 */ virtual int GetProgress() = 0;
};

IKPAutioPlayer* NewKPAutioPlayer();
void DeleteKPAutioPlayer(IKPAutioPlayer* player);

#pragma once
// The playback module in the program. The bottom tool bar's command 10003 (open the playback
// module) and the main working dialog's playback button call OpenPlaybackModule.

class CCoreContext;
class CVideoImplementation;

// Makes the module's window when it is missing, places it (1024 x 768 on the playback monitor of
// the local settings, or centred on the main screen in the full-screen layout, or over the main
// working dialog), shows it and lets it choose the page the rights allow. The module keeps the
// context it was made with. False, and nothing shown, when the user may not use playback.
bool OpenPlaybackModule(CCoreContext& context);
// The module, or null before its first opening.
CVideoImplementation* PlaybackModule();
// Ends the module's window and its host before the program's context goes.
void DestroyPlaybackModule();

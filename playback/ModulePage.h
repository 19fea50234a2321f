#pragma once
// A page of the playback module that a subsystem above the playback module builds: the alarm
// centre's alarm-log search. The application registers its maker before the module is created;
// the module's window makes the page as its child, shows it for its page button, tells it each
// time the module opens and asks it before the module closes.

#include "mfc/AfxWin.h"

#include <functional>
#include <memory>

class IPlaybackModulePage {
public:
    virtual ~IPlaybackModulePage() = default;
    virtual CWnd* PageWindow() = 0;
    virtual void OnModuleOpened() = 0;
    // Before the module closes: non-zero keeps it open.
    virtual int ConfirmLeave() = 0;
};

using PlaybackModulePageMaker = std::function<std::unique_ptr<IPlaybackModulePage>(CWnd* module)>;

// The alarm-search page's maker; without one the page's button leads nowhere.
void RegisterAlarmSearchPageMaker(PlaybackModulePageMaker maker);
const PlaybackModulePageMaker& AlarmSearchPageMaker();

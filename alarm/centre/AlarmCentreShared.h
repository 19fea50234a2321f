#pragma once
// What the alarm centre's report handlers, pane commands and the alarm video pop-up share: the
// list kind of an alarm code, the time text of a report, whether the display queue already shows
// an alarm, the task runner step that opens or closes a linked camera in a pane, the linked videos
// sent to panes of the main view, and the decimal ids read from texts.

#include "alarm/centre/AlarmLinkageRecords.h"
#include "corvex/LogicCommand.h"
#include "live/TaskRunner.h"
#include "mfc/AfxWin.h"
#include "panelux/PaneluxGrid.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

// The list kind of a device alarm code (1 loss, 2 cover, 3 motion, 4 external, 5 disconnection):
// codes 1, 4, 3, 2 and 7 in that order; -1 for any other code.
int ReportKind(int alarmCode);

// "year-month-day hour:minute:second" as local time; parts that are missing read as 0.
std::int64_t ParseAlarmTime(const char* text);

// The display-queue item of a report: its source, time and list kind, no cameras yet.
tagAlarmQueueItem AlarmQueueItem(const char* sourceId, const char* timeText, int kind, int channel, int sourceKind);

// Whether an unfinished item of the queue is the same alarm source and kind.
bool IsQueued(const std::list<tagAlarmQueueItem>& queue, const char* sourceId, int channel, int kind, int sourceKind);

// The alarm source's step of the task runner that opens (TASK_ACTION_OPEN) or closes a camera in
// the window.
tagTaskStep AlarmPaneStep(std::int32_t action, std::int32_t windowId, const char (&deviceId)[32], std::int32_t channel);
// Queues the step on the task runner; without one (null) nothing opens or closes.
void PostPaneStep(ITaskStepSink* steps, const tagTaskStep& step);

// The request that opens one linked video in the main view's window (source 8, main stream).
LogicCommand MainViewOpenRecord(int window, std::string_view deviceId, int channel);

// A linked camera on its way to a free pane of the main view ("Main" of the alarm centre, "Send"
// of the alarm video pop-up).
struct MainViewVideo {
    std::string deviceId;
    std::int32_t channel = 0;
};

// Linked videos handed to free panes of the main view one at a time on the owner's timer: the
// first at once, each next 100 ms later, so that the main view has opened one before it is asked
// for the next free pane; when none is free the rest are dropped. The host is the owner's
// (FindFreeMainWindow, PostLogicCommand).
class CMainViewSender {
public:
    CMainViewSender(CWnd& owner, UINT_PTR timerId) : owner(owner), timerId(timerId) {}

    template <class Host>
    void Start(std::vector<MainViewVideo> videos, Host& host)
    {
        waiting = std::move(videos);
        owner.KillTimer(timerId);
        OnTimer(host);
    }

    template <class Host>
    void OnTimer(Host& host)
    {
        if (SendNext(host))
            owner.SetTimer(timerId, 100, nullptr);
        else
            owner.KillTimer(timerId);
    }

private:
    template <class Host>
    bool SendNext(Host& host)
    {
        if (waiting.empty())
            return false;
        const MainViewVideo video = waiting.front();
        waiting.erase(waiting.begin());
        const int freeWindow = host.FindFreeMainWindow();
        if (freeWindow < 0) {
            waiting.clear();
            return false;
        }
        host.PostLogicCommand(MainViewOpenRecord(freeWindow, video.deviceId, video.channel));
        return !waiting.empty();
    }

    CWnd& owner;
    UINT_PTR timerId;
    std::vector<MainViewVideo> waiting;
};

// The background of the alarm pop-ups (video, face).
constexpr COLORREF kAlarmPopupBackground = 0x1B1B1B;

// A text field of a record (UTF-8, ended by a zero or by its size) as a window text.
CString FieldCString(const char* field, std::size_t size);
template <std::size_t N>
CString FieldCString(const char (&field)[N])
{
    return FieldCString(field, N);
}

// A decimal number of a text, such as a server's or a preset's id; false for anything else (empty,
// sign, blanks, letters, overflow).
bool DecimalNumber(const char* text, std::int32_t& out);

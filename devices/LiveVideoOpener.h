#pragma once
// Opening live video from the device tree: which pane of the main view's grid receives a channel,
// the open requests queued on the task runner, and the tree's history entries. The request reads
// devices -> live -> platform: the panels see the main view only as a grid and a presenter of
// messages, and queue their steps on the runner itself.

#include <string>
#include <vector>

#include "live/TaskRunner.h"
#include "devices/OrgTreeTarget.h"
#include "win/Types.h"

class CFLXmlNode;

// The state of a grid pane that a running task or plan drives.
constexpr int PANE_STATE_TASK = 2;

// The main view's grid: the first pane of the shown page (-1 none), the selected pane (-1 none),
// the panes of the layout, a pane's window id (0: no such pane) and its state (PANE_STATE_TASK
// when a running task or plan drives it).
class ILiveGridView {
public:
    virtual int GetFirstVisibleWindow() = 0;
    virtual int GetSelectedWindow() = 0;
    virtual int GetWindowCount() = 0;
    // True while the grid shows one pane enlarged over its page.
    virtual bool IsPaneEnlarged() = 0;
    virtual int GetWindowHandle(int index) = 0;
    virtual int GetWindowState(int windowHandle) = 0;
    virtual void SelectWindow(int index) = 0;
    // Index of the pane under a screen point, -1 when none.
    virtual int WindowIndexFromPoint(POINT screenPoint) = 0;
    // Panes that play the channel for the operator or a task.
    virtual int CountWindowsShowingChannel(const char* deviceId, int channel) = 0;
    // True while a monitoring task or plan runs.
    virtual bool IsTaskRunning() = 0;

protected:
    ~ILiveGridView() = default;
};

enum : int { MSG_DEVICE_NO_RIGHT = 2, MSG_SELECT_WINDOW = 5 };

// The main view's message boxes: MSG_DEVICE_NO_RIGHT "Device discon or no right",
// MSG_SELECT_WINDOW "Please select video window".
class ILiveMessagePresenter {
public:
    virtual void ShowMessageByIndex(int number) = 0;

protected:
    ~ILiveMessagePresenter() = default;
};

// Today's history of opened nodes: the tree panel's history page.
class IOpenedNodeHistory {
public:
    virtual void AddHistoryEntry(CFLXmlNode* node) = 0;

protected:
    ~IOpenedNodeHistory() = default;
};

// What a panel reaches to open live video; each is null until the main view hosts the panel.
struct LiveViewLinks {
    ILiveGridView* grid = nullptr;
    ITaskStepSink* steps = nullptr;
    ILiveMessagePresenter* messages = nullptr;
    IOpenedNodeHistory* history = nullptr;
};

// From the pane `window` at `offset` past `start` on, the first pane that no running task holds,
// with offset moved to it; 0 when the panes run out (offset reaches panesLeft) or one has no window.
int SkipTaskPanes(ILiveGridView& grid, int start, int window, int& offset, int panesLeft);

// Queues operator opens of the channels (deviceIds[i], channels[i]) into the panes from start on,
// passing over the panes a task holds, and moves the selection on after each open when asked.
// False when the panes ran out first.
bool QueueChannelsInPanes(ILiveGridView& grid, ITaskStepSink* steps, int start, int panesLeft,
                          const std::vector<std::wstring>& deviceIds, const std::vector<int>& channels, int stream,
                          bool advanceSelection);

class CLiveVideoOpener {
public:
    // links.grid must be set.
    CLiveVideoOpener(const LiveViewLinks& links, IOrgTreeTarget& tree) : grid(*links.grid), links(links), tree(tree) {}

    void OpenItemInNextWindow(HTREEITEM item);
    void OpenItemInPanes(HTREEITEM item, int stream);
    void OpenChannelSubStream(HTREEITEM item);
    void OpenVideoById(int number);

    void OnOpenVideoResult(const LogicCommand& record);
    void OnCloseVideoResult(const LogicCommand& record);

    int PanesLeft() const { return panesLeft; }

private:
    struct PaneChoice {
        int start;
        int windowHandle;
    };
    PaneChoice ChoosePane();
    // The pane of an open into the next window: the chosen one (window 0 when there is none), or
    // past the panes a running task holds; false when the panes ran out.
    bool NextFreePane(const PaneChoice& pane, int& offset, int& window);
    // The pane's playing stream of the kind (main or sub): device id and channel; false for none.
    bool PlayingStream(int windowHandle, bool mainStream, std::string& deviceId, int& channel);
    void Queue(int windowHandle, const std::string& deviceId, int channel, int stream);
    void SelectNext(int start, int offset);
    void ShowMessage(int number);
    void AddHistoryEntry(CFLXmlNode* node);
    void CollectBelowItem(HTREEITEM item);

    ILiveGridView& grid;
    LiveViewLinks links;
    IOrgTreeTarget& tree;
    int panesLeft = 0;
    std::vector<std::wstring> deviceIds;
    std::vector<int> channels;
};

#pragma once
// Opening live video from the device tree: which pane of the main view's grid receives a channel,
// the open requests queued on the task runner, and the tree's history entries. The main view, the
// task runner and the history page are reached through the host.

#include <string>
#include <vector>

#include "live/TaskRunner.h"
#include "devices/OrgTreeTarget.h"
#include "win/Types.h"

class CFLXmlNode;

// The state of a grid pane that a running task or plan drives.
constexpr int PANE_STATE_TASK = 2;

class ILiveViewHost {
public:
    // The main view's grid: the first pane of the shown page (-1 none), the selected pane (-1
    // none), the panes of the layout, a pane's window id (0: no such pane) and its state
    // (PANE_STATE_TASK when a running task or plan drives it).
    virtual int GetFirstVisibleWindow() = 0;
    virtual int GetSelectedWindow() = 0;
    virtual int GetWindowCount() = 0;
    // True while the grid shows one pane enlarged over its page.
    virtual bool IsPaneEnlarged() { return false; }
    virtual int GetWindowHandle(int index) = 0;
    virtual int GetWindowState(int windowHandle) = 0;
    virtual void SelectWindow(int index) = 0;
    // Index of the pane under a screen point, -1 when none.
    virtual int WindowIndexFromPoint(POINT screenPoint) = 0;
    // Panes that play the channel for the operator or a task.
    virtual int CountWindowsShowingChannel(const char* deviceId, int channel) = 0;
    // True while a monitoring task or plan runs.
    virtual bool IsTaskRunning() = 0;
    virtual void PostTaskStep(const tagTaskStep& step) = 0;
    // Today's history of opened nodes.
    virtual void AddHistoryEntry(CFLXmlNode* node) = 0;
    // 2 "Device discon or no right", 5 "Please select video window".
    virtual void ShowMessageByIndex(int number) = 0;
    // The failure text of an open result, shown in the main view.
    virtual void ShowOpenFailure(const LogicCommand& record) = 0;

protected:
    ~ILiveViewHost() = default;
};

enum : int { MSG_DEVICE_NO_RIGHT = 2, MSG_SELECT_WINDOW = 5 };

class CLiveVideoOpener {
public:
    CLiveVideoOpener(ILiveViewHost& host, IOrgTreeTarget& tree) : host(host), tree(tree) {}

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
    // The pane's playing stream of the kind (main or sub): device id and channel; false for none.
    bool PlayingStream(int windowHandle, bool mainStream, std::string& deviceId, int& channel);
    void Queue(int windowHandle, const std::string& deviceId, int channel, int stream);
    void SelectNext(int start, int offset);
    void OpenChannel(HTREEITEM item, CFLXmlNode* node, const PaneChoice& pane, int offset, int stream);
    void CollectBelowItem(HTREEITEM item);

    ILiveViewHost& host;
    IOrgTreeTarget& tree;
    int panesLeft = 0;
    std::vector<std::wstring> deviceIds;
    std::vector<int> channels;
};

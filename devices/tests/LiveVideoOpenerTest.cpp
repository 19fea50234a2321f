/*
 * Drives a CLiveVideoOpener against a fake main view and a fake device library, and checks which
 * pane each open lands in, what enters the history and which messages appear. One FakeLiveView
 * stands behind all four interfaces the opener takes, so its effects gather in one object. The
 * fixture fills a small tree first; the tests then set pane and library state, call the opener and
 * compare what was recorded. The selection carries over between calls, because the opener moves it
 * through SelectWindow, so the order of calls within a test matters.
 */
#include <cstring>

#include "devices/LiveVideoOpener.h"
#include "devices/tests/OrgTreeFixture.h"
#include "model/FLChannel.h"

namespace {

// The main view as the opener sees it: a page of panes with window ids 1000 + index, the queue of
// steps, the messages and the history page.
class FakeLiveView : public ILiveGridView,
                     public ITaskStepSink,
                     public ILiveMessagePresenter,
                     public IOpenedNodeHistory {
public:
    int GetFirstVisibleWindow() override { return firstVisible; }
    int GetSelectedWindow() override { return selected; }
    int GetWindowCount() override { return count; }
    bool IsPaneEnlarged() override { return false; }
    int GetWindowHandle(int index) override
    {
        // With firstVisible at -1, index -1 lies inside the page range, so the last check is what
        // makes it give 0 instead of handle 999.
        return index >= firstVisible && index < firstVisible + count && index >= 0 ? 1000 + index : 0;
    }
    int GetWindowState(int windowHandle) override { return taskPanes.count(windowHandle - 1000) ? 2 : 0; }
    void SelectWindow(int index) override { selected = index; }
    int WindowIndexFromPoint(POINT) override { return -1; }
    int CountWindowsShowingChannel(const char*, int) override { return showing; }
    bool IsTaskRunning() override { return taskRunning; }
    void PostStep(const tagTaskStep& step) override
    {
        // An open reads "pane:device/channel", with "s" added for the sub-stream: handle 1002,
        // device 20, channel 0 gives "2:20/0".
        opened.push_back(std::to_string(step.windowHandle - 1000) + ":" + step.deviceId + "/" +
                         std::to_string(step.channel) + (step.stream ? "s" : ""));
        EXPECT_EQ(step.kind, TASK_STEP_SINGLE);
        EXPECT_EQ(step.action, TASK_ACTION_OPEN);
        EXPECT_EQ(step.source, TASK_SOURCE_OPERATOR);
    }
    void AddHistoryEntry(CFLXmlNode* node) override { history.push_back(node); }
    void ShowMessageByIndex(int number) override { messages.push_back(number); }

    int firstVisible = 0;
    int selected = -1;
    int count = 4;
    std::set<int> taskPanes;
    bool taskRunning = false;
    int showing = 0;
    std::vector<std::string> opened;
    std::vector<CFLXmlNode*> history;
    std::vector<int> messages;
};

// The cameras have no channels, so they open through their device items; the recorder's channels 0
// to 2 get the ids 200 to 202.
void OpenerSite(CFLOrganization* root)
{
    CFLDepartment* site = Department(1, "Site");
    site->AddDevice(0, Device("10", "IPC", "Cam A", {}, 0));
    site->AddDevice(0, Device("11", "IPC", "Cam B", {}, 0));
    site->AddDevice(0, Device("12", "IPC", "Cam C", {}, 0));
    CFLDevice* recorder = Device("20", "DVR", "Recorder", {0, 1, 2}, 200);
    site->AddDevice(0, recorder);
    root->AddDepartment(0, site);
}

class LiveVideoOpenerTest : public OrgTreeFixture {
protected:
    void SetUp() override
    {
        OrgTreeFixture::SetUp();
        // The content and the online states must be in place before Fill, which builds the cache
        // and the tree from them.
        library.fill = OpenerSite;
        library.online = {{"10", 1}, {"11", 1}, {"12", 1}, {"20", 1}};
        Fill();
    }

    // Puts a stream into the library's list for a pane. Here stream 1 is the main stream, while a
    // nonzero stream in a posted step means the sub-stream. Calls append, so a test clears
    // library.windows before it replaces what a pane plays.
    void Plays(int pane, const char* deviceId, int channel, bool mainStream)
    {
        LogicStreamInfo stream{};
        std::strcpy(stream.deviceId, deviceId);
        stream.channel = channel;
        stream.stream = mainStream ? 1 : 0;
        stream.windowId = 1000 + pane;
        stream.state = 1;
        library.windows[1000 + pane].push_back(stream);
    }

    FakeLiveView view;
    // Declared after view, so view is built before the opener receives its address and is
    // destroyed after it.
    CLiveVideoOpener opener{{&view, &view, &view, &view}, tree};
};

TEST_F(LiveVideoOpenerTest, DoubleClickOpensInTheSelectedPaneAndMovesOn)
{
    view.selected = 2;
    opener.OpenItemInNextWindow(ChannelItem(200));
    EXPECT_EQ(view.selected, 3);
    opener.OpenItemInNextWindow(ChannelItem(201));
    EXPECT_EQ(view.selected, 3);  // 3 + 1 lies outside the page
    opener.OpenItemInNextWindow(DeviceItem(L"11"));
    EXPECT_EQ(view.opened, (std::vector<std::string>{"2:20/0", "3:20/1", "3:11/0"}));
    EXPECT_EQ(view.history.size(), 3u);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(LiveVideoOpenerTest, PanesOfARunningTaskAreSkippedOrRefusedSilently)
{
    view.selected = 1;
    view.taskRunning = true;
    view.taskPanes = {1};
    opener.OpenItemInNextWindow(ChannelItem(200));
    EXPECT_EQ(view.opened, (std::vector<std::string>{"2:20/0"}));

    view.opened.clear();
    view.selected = 2;
    // Panes 0 and 1 are free, yet nothing opens: the search runs from the selected pane to the
    // page's end and does not wrap round.
    view.taskPanes = {2, 3};
    opener.OpenItemInNextWindow(ChannelItem(201));
    EXPECT_TRUE(view.opened.empty());
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(LiveVideoOpenerTest, WhatThePaneAlreadyPlaysIsNotOpenedAgain)
{
    view.selected = 0;
    Plays(0, "20", 1, true);
    opener.OpenItemInNextWindow(ChannelItem(201));
    EXPECT_TRUE(view.opened.empty());
    EXPECT_TRUE(view.history.empty());

    library.windows.clear();
    Plays(0, "20", 1, false);  // the sub-stream plays: the main stream opens
    opener.OpenItemInNextWindow(ChannelItem(201));
    EXPECT_EQ(view.opened, (std::vector<std::string>{"0:20/1"}));

    view.opened.clear();
    // The open above moved the selection on, so it is set back to the pane where the sub-stream
    // still plays.
    view.selected = 0;
    opener.OpenChannelSubStream(ChannelItem(201));
    EXPECT_TRUE(view.opened.empty());
    library.windows.clear();
    opener.OpenChannelSubStream(ChannelItem(201));
    EXPECT_EQ(view.opened, (std::vector<std::string>{"0:20/1s"}));
}

TEST_F(LiveVideoOpenerTest, RefusalsShowTheirMessages)
{
    // A recorder itself opens nothing but goes to the history.
    opener.OpenItemInNextWindow(DeviceItem(L"20"));
    EXPECT_TRUE(view.opened.empty());
    EXPECT_EQ(view.history.size(), 1u);

    view.firstVisible = -1;  // no pane to open into
    opener.OpenItemInNextWindow(ChannelItem(200));
    EXPECT_EQ(view.messages, (std::vector<int>{MSG_SELECT_WINDOW}));
    // Without a pane the request is not kept: the one entry is still the recorder's.
    EXPECT_EQ(view.history.size(), 1u);

    view.firstVisible = 0;
    // Devices that are off line are refused with the no-right message, but both requests still
    // enter the history, taking it from 1 to 3.
    library.online["10"] = 0;
    library.online["20"] = 0;
    opener.OpenItemInNextWindow(DeviceItem(L"10"));
    opener.OpenItemInNextWindow(ChannelItem(202));
    EXPECT_EQ(view.messages, (std::vector<int>{MSG_SELECT_WINDOW, MSG_DEVICE_NO_RIGHT, MSG_DEVICE_NO_RIGHT}));
    EXPECT_EQ(view.history.size(), 3u);
    EXPECT_TRUE(view.opened.empty());

    // The sub-stream open of a refused channel says nothing and keeps no history.
    opener.OpenChannelSubStream(ChannelItem(202));
    EXPECT_EQ(view.messages.size(), 3u);
    EXPECT_EQ(view.history.size(), 3u);
    opener.OpenItemInNextWindow(nullptr);
}

TEST_F(LiveVideoOpenerTest, DroppedDepartmentFillsThePanesFromTheDropOn)
{
    library.online["20"] = 0;  // only the three cameras can open
    HTREEITEM site = tree.Find({L"Site"});
    view.selected = 1;
    // The second argument picks the stream: 0 opens main streams, 1 sub-streams.
    opener.OpenItemInPanes(site, 0);
    EXPECT_EQ(view.opened, (std::vector<std::string>{"1:10/0", "2:11/0", "3:12/0"}));
    // The dropped department counts as one entry, although it filled three panes.
    EXPECT_EQ(view.history.size(), 1u);

    view.opened.clear();
    // Only pane 3 is left from here on, so Cam A takes it and the other two cameras are not
    // opened.
    view.selected = 3;
    opener.OpenItemInPanes(site, 0);
    EXPECT_EQ(view.opened, (std::vector<std::string>{"3:10/0"}));

    // A pane a task drives is passed over; a page the task fills takes nothing.
    view.opened.clear();
    view.selected = 1;
    // taskRunning stays false here, so the pane's state alone gets it passed over. The camera is
    // not lost with the pane: Cam B moves on to pane 3.
    view.taskPanes = {2};
    opener.OpenItemInPanes(site, 1);
    EXPECT_EQ(view.opened, (std::vector<std::string>{"1:10/0s", "3:11/0s"}));
    view.opened.clear();
    view.taskPanes = {1, 2, 3};
    opener.OpenItemInPanes(site, 0);
    EXPECT_TRUE(view.opened.empty());
}

TEST_F(LiveVideoOpenerTest, NumbersFromTheKeyboardOpenChannelsOrCameras)
{
    view.selected = 0;
    // A number can be a channel id or a camera's device id: 201 is channel 1 of the recorder, 12
    // is Cam C. Numbers that match nothing, such as -1 and 555, leave no history, so the three
    // entries come from 201, 12 and 20.
    opener.OpenVideoById(201);
    opener.OpenVideoById(12);
    opener.OpenVideoById(20);  // a recorder: history only
    opener.OpenVideoById(-1);
    opener.OpenVideoById(555);
    EXPECT_EQ(view.opened, (std::vector<std::string>{"0:20/1", "1:12/0"}));
    EXPECT_EQ(view.history.size(), 3u);
}

TEST_F(LiveVideoOpenerTest, ResultsSetThePlayingIconAndLeaveAFailureToTheMainView)
{
    LogicCommand record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.deviceId, "20");
    record.channel = 1;
    // A negative value is a failed open, and the channel keeps icon 2, neither playing nor
    // recording.
    record.value = -3;
    opener.OnOpenVideoResult(record);
    EXPECT_EQ(Image(ChannelItem(201)), 2);

    record.value = 0;
    // Recording is part of the icon, so a successful open now gives 25, recording and playing.
    library.recording.insert("20/1");
    opener.OnOpenVideoResult(record);
    EXPECT_EQ(Image(ChannelItem(201)), 25);

    view.showing = 1;  // another pane still shows it
    opener.OnCloseVideoResult(record);
    EXPECT_EQ(Image(ChannelItem(201)), 25);
    view.showing = 0;
    // With no pane left showing the channel the playing mark goes, but it still records, hence 24
    // and not 2.
    opener.OnCloseVideoResult(record);
    EXPECT_EQ(Image(ChannelItem(201)), 24);
}

}  // namespace

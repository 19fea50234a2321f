#pragma once
// Two small name dialogs that save what the operator sees under a new name: CSaveToTaskDlg
// (dialog 1504) saves the main grid's visible panes as a new monitoring task of the user's plan,
// one task window per pane; CSaveToVmsDlg (dialog 206) takes the name of a TV-wall model and hands
// it to the TV-wall window, which stores the wall's layout. Both check the name as the task
// editor does and stay open, with the name as typed, when it is refused.

#include <functional>
#include <string>
#include <vector>

#include "live/TaskEditorHost.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "res/TaskEditorResources.h"

class XMLTask;
class XMLMonitorScheme;

// What saving the layout reads of the main view and the running task, beside the plan.
class ISaveToTaskHost : public ITaskEditorHost {
public:
    // The first grid pane wider than one pixel, -1 when none.
    virtual int FirstVisibleWindow() = 0;
    // 1 while a pane is shown enlarged over the whole grid, else the layout's pane count.
    virtual int ShownWindowCount() = 0;
    virtual int PaneWindowId(int pane) = 0;
    // The task that runs now (the running plan's current task, else the started task), or null.
    virtual XMLTask* RunningTask() = 0;
    // 2 when the running task drives the pane of that window id.
    virtual int WindowState(int windowId) = 0;
    // The running task's window that the pane of that window id shows.
    virtual int WindowTaskIndex(int windowId) = 0;
    // The streams the device logic shows in a pane; 0 when there was at least one.
    virtual int GetWindowStreams(int windowId, std::vector<LogicStreamInfo>& out) = 0;

protected:
    ~ISaveToTaskHost() = default;
};

// Writes the visible panes as a new task of that name (already checked), saves the plan, posts
// the 1010 log record and rebuilds the run menus. -1 without a visible pane (nothing changes).
int SaveLayoutAsTask(ISaveToTaskHost& host, const CString& name);

class CSaveToTaskDlg : public CDialog {
public:
    CSaveToTaskDlg();
    ~CSaveToTaskDlg() override;

    BOOL Create(CWnd* owner, ISaveToTaskHost* host);
    // Proposes "NewTask" and the first number no task of the plan has, selected.
    void SuggestTaskName();
    afx_msg void OnSave();

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override { ShowWindow(SW_HIDE); }
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()

private:
    ISaveToTaskHost* host = nullptr;
};

class CSaveToVmsDlg : public CDialog {
public:
    CSaveToVmsDlg();
    ~CSaveToVmsDlg() override;

    // modelExists: a send record of that 8-bit name is in the VMS plan; store: the TV-wall window
    // stores its layout under the name (CTvWallWnd::LoadWallByName).
    BOOL Create(CWnd* owner, std::function<bool(const std::string&)> modelExists,
                std::function<void(const CString&)> store);
    void SetModelName(const CString& name);
    afx_msg void OnConfirm();

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override { ShowWindow(SW_HIDE); }
    DECLARE_MESSAGE_MAP()

private:
    std::function<bool(const std::string&)> modelExists;
    std::function<void(const CString&)> store;
};

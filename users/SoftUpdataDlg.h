#pragma once
// The update progress dialog (dialog 120, "AutoUpdate"): the device-logic library downloads the
// program's new files; this dialog starts and stops the download (command 410), shows its progress
// (event 411) and outcome (event 410), and after a complete download restarts the program so the
// new files take effect. Run modally; the object lives as long as the bottom tool bar, and events
// that arrive while it is closed are ignored.

#include "corvex/Corvex.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"

#include <string>

class CSoftUpdataDlg;

// What the dialog needs of the program.
class ISoftUpdateHost {
public:
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
    // Posts a request to the device-logic library; false when the library is not loaded.
    virtual bool PostLogicCommand(const LogicCommand& command) = 0;
    // The dialog that takes events 410 and 411 (null when it closes).
    virtual void RegisterUpdateDialog(CSoftUpdataDlg* dialog) = 0;
    // Sets the restart flag and asks the main window to save its state and end.
    virtual void RestartProgram() = 0;

protected:
    ~ISoftUpdateHost() = default;
};

// The outcome status the library gives when there is nothing newer to fetch.
constexpr int kUpdateNothingNew = static_cast<int>(0x81000018);

// The progress of an update in percent: done / total truncated, held to 0..100; -1 when the
// event leaves the bar alone (no total, or a negative amount).
int UpdateProgressPercent(std::int32_t done, std::int32_t total);

class CSoftUpdataDlg : public CDialog {
public:
    enum State { Stopped = 1, Running = 2, Failed = 3, Complete = 4, NothingNew = 5 };

    explicit CSoftUpdataDlg(ISoftUpdateHost& host, CWnd* parent = nullptr);

    // Event 410: status (byte 8) and value (byte 12).
    void OnUpdateResult(int status, int value);
    // Event 411: amount done (byte 8), total (byte 12) and the file just fetched (byte 48).
    void OnUpdateProgress(const LogicCommand& record);

    int State() const { return state; }
    bool IsOpen() const { return open; }

protected:
    BOOL OnInitDialog() override;
    // Enter does not end the dialog; Esc is its close box.
    void OnOK() override {}
    void OnCancel() override { OnClose(); }

    afx_msg void OnButton();
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    std::wstring T(const wchar_t* key) { return host.TranslateText(key); }
    void StartUpdate();
    void StopUpdate();
    void PostUpdateCommand(int start);
    void SetButton(const wchar_t* key, int newState);
    void AppendLog(const std::wstring& line);
    void Finish();

    ISoftUpdateHost& host;
    CRichEditCtrl log;
    CProgressCtrl progress;
    int state = Stopped;
    bool open = false;
};

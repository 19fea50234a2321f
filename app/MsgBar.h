#pragma once
// The message bar: short coloured notices in a small read-only rich edit at the bottom-left corner
// of an owner window. The bar lives on a user-interface thread of its own, so that notices show
// while the GUI thread is busy, and closes itself 2000 ms after the last notice. A click on a
// notice that names a saved picture opens the picture's folder with the picture selected.

#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "win/Types.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

constexpr UINT IDD_MSG_BAR = 117;
constexpr UINT IDC_MSG_BAR_TEXT = 1023;
// Sent to the bar dialog: the bar thread quits.
constexpr UINT WM_MSG_BAR_CLOSE = 0x37;
constexpr DWORD kMsgBarCloseMs = 2000;
constexpr int kMsgBarTextMax = 255;
constexpr COLORREF kMsgBarBackColor = RGB(11, 103, 157);

class CMsgBar;

class CMsgBarRichEditCtrl : public CRichEditCtrl {
public:
    CMsgBar* bar = nullptr;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// The text of a clicked bar and the picture folder: the path of the last saved picture the text
// names (from the last mention of the folder through the ".bmp" after it), doubled backslashes
// collapsed; empty when there is none.
std::wstring FindPicturePath(std::wstring text, std::wstring pictureFolder);

class CMsgBar {
public:
    CMsgBar();
    virtual ~CMsgBar();
    CMsgBar(const CMsgBar&) = delete;
    CMsgBar& operator=(const CMsgBar&) = delete;

    // Any thread: the notice waits in the queue until a bar thread shows it.
    void AddText(COLORREF color, LPCWSTR text);
    // Owner's GUI thread.
    void Start(HWND owner);
    void Reposition();
    // Asks the running bar to close, as its own timeout does.
    void Close();
    // Ends the bar thread and waits for it: no bar window outlives this call.
    void Stop();
    bool IsRunning() const { return threadCount.load() != 0; }
    HWND BarDialog() const { return barDialog.load(); }

    // Where in the owner the bar stands, in its client coordinates: by default the bottom-left
    // 205 x 75 pixels; an owner whose controls fill that corner gives a place of its own.
    void SetPlace(const RECT& clientPlace);
    RECT GetBarRect() const;
    bool IsOwnerVisibleAt(int x, int y) const;

    // The picture settings a click reads: only read-only "0" opens the picture's folder. Set by
    // the owner before the first Start.
    CString readOnly;
    CString pictureFolder;

private:
    struct Notice {
        COLORREF color;
        std::wstring text;
    };
    static DWORD ThreadProc(LPVOID parameter);
    static INT_PTR MsgBarDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Run();
    void Place(HWND dialog);
    void AppendText(COLORREF color, const std::wstring& text);
    void JoinEndedThread();
    friend class CMsgBarRichEditCtrl;

    CMsgBarRichEditCtrl richEdit;
    HWND owner = nullptr;
    std::atomic<HWND> barDialog{nullptr};
    HANDLE barThread = nullptr;
    // Set by the destructor: the bar thread leaves at once.
    HANDLE stopEvent = nullptr;
    std::atomic<int> threadCount{0};
    std::atomic<DWORD> lastTextTime{0};
    mutable std::mutex queueLock;
    std::deque<Notice> notices;  // guarded by queueLock
    std::optional<RECT> place;   // guarded by queueLock
};

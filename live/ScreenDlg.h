#pragma once
// The screen layout pop-up (dialog 142): one skinned button per layout of the main view's grid,
// each also from pane 0, and the full-screen switch. The main working dialog owns the one
// instance and creates its window hidden; it reaches the dialog through the narrow host below.
// Nothing shows the window today: the main dialog calls its layout and full-screen operations.

#include <cstdint>
#include <vector>

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "mfc/GdiObjects.h"
#include "res/LivePopupResources.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"

// Layout commands: 4717..4729 the thirteen pane counts on the current page, 4730..4742 the same
// from pane 0 (the last three change no layout), 4743 the full-screen switch.
constexpr UINT IDC_SCREEN_FIRST = 4717;
constexpr UINT IDC_SCREEN_FROM_FIRST = 4730;
constexpr UINT IDC_SCREEN_LAST_LAYOUT = 4742;
constexpr UINT IDC_SCREEN_FULL = 4743;
constexpr int kScreenLayoutCount = 13;
constexpr int kScreenButtonCount = 27;

// What the pop-up needs of the main working dialog and its frame.
class IScreenHost {
public:
    virtual ~IScreenHost() = default;
    // The main dialog's layout command (4717..4742).
    virtual void OnSplitScreen(UINT commandId) = 0;
    // The main dialog's window: its centre chooses the monitor of full screen.
    virtual CWnd* ScreenMainWindow() = 0;
    // The main screen rectangle that full screen covers; kept when the monitor cannot be read.
    virtual RECT MainScreenRect() = 0;
    // The main dialog takes its full-screen layout over the rectangle, moves to (0, 0) with its
    // size, and the frame enters full screen on it.
    virtual void EnterFullScreen(const RECT& screen) = 0;
    // When the frame is in full screen: it leaves it, which restores the main view's normal
    // layout through the view.
    virtual void LeaveFullScreen() = 0;
    // The "MaxScreen" setting as the number it reads as.
    virtual int MaxScreen() = 0;
};

class CScreenDlgBmp : public CLoadBmp {
public:
    void CreateControls() override;
    // The skin name, command id and caption key (null: none) of each button, in member order.
    struct Entry {
        const wchar_t* skinName;
        UINT id;
        const wchar_t* captionKey;
    };
    static const Entry kEntries[kScreenButtonCount];
    CxSkinButton& Button(int index) { return buttons[index]; }
    // The button of a command id; null for an id without one.
    CxSkinButton* ButtonOf(UINT id);

private:
    CxSkinButton buttons[kScreenButtonCount];
};

// The layout buttons "MaxScreen" disables: none unless it is 1..99; then both buttons of 100
// panes and of every count above it. The one-pane buttons and "Full" stay.
std::vector<UINT> ScreenButtonsDisabledBy(int maxScreen);

class CScreenDlg : public CDialog {
public:
    CScreenDlg();
    ~CScreenDlg() override;

    // Creates the window from resource 142, owned by the main dialog, hidden.
    BOOL Create(IScreenHost* host, CWnd* owner, const CString& applicationDirectory);

    // A layout button's command (4717..4742): the main dialog lays its grid out; then hides.
    void OnSplitScreen(UINT id);
    // The "Full" button: the main view over the monitor holding the main dialog's centre, or
    // back; then hides.
    void ToggleFullScreen();
    void EnableLayoutButtons();
    // The view clears the flag when the frame has left full screen some other way.
    void ClearFullScreen() { fullScreen = 0; }

    std::uint8_t fullScreen = 0;
    int layoutChosen = 0;
    CScreenDlgBmp skin;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnLayoutCommand(UINT id);
    afx_msg void OnFullCommand();
    DECLARE_MESSAGE_MAP()

private:
    IScreenHost* host = nullptr;
    CString applicationDirectory;
};

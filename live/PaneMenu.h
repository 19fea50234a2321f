#pragma once
// The video pane's skinned menu (dialog 180) and its five submenus (237..240, 364). The main
// working dialog owns the menu, creates its window once, hidden, and shows it for one pane at a
// time; every item acts on that dialog's selected pane through the narrow host interface below,
// so the menu itself keeps no pane state.

#include <string>
#include <vector>

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "res/PaneMenuResources.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"

class COrganizationCache;

// The width of every submenu, opened beside the menu.
constexpr int kSubmenuWidth = 136;

// Item ids of the menu and its submenus.
constexpr UINT IDC_MENU_TITLE = 4949;
constexpr UINT IDC_MENU_TALK = 4950;
constexpr UINT IDC_MENU_TALK_ON = 4951;
constexpr UINT IDC_MENU_SNAPSHOT = 4952;
constexpr UINT IDC_MENU_RECORD = 4953;
constexpr UINT IDC_MENU_RECORD_ON = 4954;
constexpr UINT IDC_MENU_OUT = 4955;
constexpr UINT IDC_MENU_SAVE = 4956;
constexpr UINT IDC_MENU_LOCATE = 4957;
constexpr UINT IDC_MENU_TV_WALL = 4958;
constexpr UINT IDC_MENU_CLOSE = 4959;
constexpr UINT IDC_MENU_AUDIO = 4960;
constexpr UINT IDC_MENU_AUDIO_ON = 4961;
constexpr UINT IDC_MENU_COLOR = 4962;
constexpr UINT IDC_MENU_TASK = 4963;
constexpr UINT IDC_MENU_FAVORITE = 4964;
constexpr UINT IDC_MENU_PLAY_NOW = 4965;
constexpr UINT IDC_MENU_PLAYBACK = 4966;
constexpr UINT IDC_MENU_MAP = 4967;
constexpr UINT IDC_MENU_SYN_CANCEL = 4969;
constexpr UINT IDC_MENU_RATIO = 4971;
constexpr UINT IDC_MENU_RATIO_ON = 4972;
constexpr UINT IDC_MENU_FULL = 4973;
constexpr UINT IDC_MENU_FULL_ON = 4974;
constexpr UINT IDC_MENU_DECODER_FIRST = 5077;
constexpr UINT IDC_MENU_CHANNEL_FIRST = 5100;

constexpr int kMenuDecoderItems = 16;
constexpr int kMenuChannelItems = 32;
constexpr int kMenuMaxDecoders = 64;
constexpr int kPaneMenuWidth = 135;
constexpr int kPaneMenuHeight = 285;

// Posted to the main working dialog: wParam the TV channel index 0..31, lParam the decoder number.
constexpr UINT WM_SEND_TO_TV_CHANNEL = WM_USER + 600;

// What the menu family needs of the main working dialog.
class IPaneMenuHost {
public:
    virtual ~IPaneMenuHost() = default;
    // Runs the operation of a clicked item (ids 4950..4974) on the selected pane.
    virtual void OnPaneMenuCommand(UINT commandId) = 0;
    // The window that receives WM_SEND_TO_TV_CHANNEL.
    virtual HWND PaneMenuTarget() = 0;
    // Where the TV-wall submenu looks its decoders' output counts up; may be null.
    virtual COrganizationCache* PaneMenuOrganization() = 0;
};

// The menu's item button: tells its parent where the mouse is, and draws its caption at a fixed
// indent so the item's icon stays clear.
class CMenuButton : public CxSkinButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    const CString& Caption() const { return caption; }

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void ForwardToParent(UINT message, UINT flags, CPoint point);
};

// The skin of a menu window: a list of (skin name, button, id, caption key) it creates in order.
class CMenuSkin : public CLoadBmp {
public:
    struct Item {
        const wchar_t* skinName;
        CMenuButton* button;
        UINT id;
        const wchar_t* captionKey; // null: no caption here
    };
    void CreateControls() override;

protected:
    std::vector<Item> items;
};

class CMenuBmp : public CMenuSkin {
public:
    CMenuBmp();
    void DisableVideoItems();
    void EnableVideoItems();

    CMenuButton title, talk, snapshot, record, output, save, locate, tvWall, close, proportion, fullScreen;
};

class CMenuOutBmp : public CMenuSkin {
public:
    CMenuOutBmp();
    CMenuButton audio, color;
};

class CMenuSaveBmp : public CMenuSkin {
public:
    CMenuSaveBmp();
    CMenuButton task, favorite;
};

class CMenuLocateBmp : public CMenuSkin {
public:
    CMenuLocateBmp();
    CMenuButton playNow, playback, map;
};

class CMenuTvWallBmp : public CMenuSkin {
public:
    CMenuTvWallBmp();
    void HideDecoderItems();
    void ShowDecoderItems(int count, const std::vector<std::string>& names);
    CMenuButton decoders[kMenuDecoderItems];
    CMenuButton synCancel;
};

class CMenuTvChanBmp : public CMenuSkin {
public:
    CMenuTvChanBmp();
    void HideChannelItems();
    void ShowChannelItems(int count);
    CMenuButton channels[kMenuChannelItems];
};

class CMenuDlg;

// What the five submenus share: the skin file, the white brush, hiding on deactivation and
// closing the family after a command.
class CMenuPopup : public CDialog {
public:
    CMenuPopup(UINT templateId, CMenuSkin& skin, const wchar_t* iniName);
    ~CMenuPopup() override;
    BOOL Create(CMenuDlg* menu);
    void HideSelf();

protected:
    // Escape closes the family; Enter does nothing (the items are chosen with the mouse).
    void OnOK() override {}
    void OnCancel() override { HideFamily(); }
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    DECLARE_MESSAGE_MAP()

    virtual void AfterSkin() {}
    virtual bool PaintsFromFile() const { return false; }
    void HideFamily();
    HBITMAP LoadStateShowBackground();

    CMenuDlg* menu = nullptr;
    CMenuSkin& skin;
    const wchar_t* iniName;
    UINT templateId;
    HBRUSH whiteBrush;
    HBITMAP background = nullptr; // TV wall and TV channel only
    bool backgroundRead = false;
};

class CMenuOutDlg : public CMenuPopup {
public:
    CMenuOutDlg();
    CMenuOutBmp skinItems;
    CMenuButton audioOn;

protected:
    afx_msg void OnItem(UINT id);
    DECLARE_MESSAGE_MAP()
    void AfterSkin() override;
};

class CMenuSaveDlg : public CMenuPopup {
public:
    CMenuSaveDlg();
    CMenuSaveBmp skinItems;

protected:
    afx_msg void OnItem(UINT id);
    DECLARE_MESSAGE_MAP()
};

class CMenuLocateDlg : public CMenuPopup {
public:
    CMenuLocateDlg();
    CMenuLocateBmp skinItems;

protected:
    afx_msg void OnItem(UINT id);
    DECLARE_MESSAGE_MAP()
};

class CMenuTvChanDlg : public CMenuPopup {
public:
    CMenuTvChanDlg();
    CMenuTvChanBmp skinItems;
    int decoderNumber = 0;

protected:
    afx_msg void OnItem(UINT id);
    DECLARE_MESSAGE_MAP()
    void AfterSkin() override;
    bool PaintsFromFile() const override { return true; }
};

class CMenuTvWallDlg : public CMenuPopup {
public:
    CMenuTvWallDlg();
    // Keeps at most 64 decoders, with their output counts from the organisation.
    void SetDecoders(int count, const int* numbers);
    int DecoderCount() const { return decoderCount; }
    int OutputCount(int index) const;
    int DecoderNumber(int index) const;
    // The mouse at a point of the submenu's client area: opens or hides the channel submenu.
    void OnHover(CPoint point);
    CMenuTvWallBmp skinItems;

protected:
    afx_msg void OnItem(UINT id);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
    void AfterSkin() override;
    bool PaintsFromFile() const override { return true; }

    int decoderCount = 16;
    int decoderNumbers[kMenuMaxDecoders] = {};
    int outputCounts[kMenuMaxDecoders] = {};
};

// What the main working dialog decided about the pane before showing the menu.
struct tagPaneMenuState {
    int windowIndex = 0;       // the title shows index + 1
    bool hasVideo = false;
    bool closeDisabled = false; // the grid holds the pane in state 2
    bool mayEditTasks = false;
    bool mayPlayback = false;   // right and channel both allow it
    bool mayLocate = false;
    bool ratioOn = false;
    bool soundOn = false;
    bool talkOn = false;        // the running talk is with the pane's device
    bool talkUnavailable = false;
    bool recording = false;
    bool fullScreen = false;
    std::vector<std::pair<int, std::string>> decoders; // number, name; ascending numbers
};

class CMenuDlg : public CDialog {
public:
    CMenuDlg();
    ~CMenuDlg() override;

    // Creates the window from resource 180 without a parent, hidden.
    BOOL Create(IPaneMenuHost* host, const CString& applicationDirectory);
    // The showing steps for one pane: faces, enable states, decoders, title, placement at the
    // cursor's screen point.
    void ShowForPane(const tagPaneMenuState& state, POINT cursor);
    // Where the menu opens for a cursor: to the left or upwards when it would cross the bounds of
    // the cursor's monitor (the primary screen when no monitor holds it).
    static POINT Placement(POINT cursor);
    void HideMenu();
    bool IsMenuWindow(CWnd* window) const;

    IPaneMenuHost* host = nullptr;
    // Ends with a backslash; the skin files lie in its "Interface" and "bmp" folders.
    CString applicationDirectory;
    CMenuButton talkOn, recordOn, ratioOn, fullOn;
    CMenuBmp skinItems;
    HBRUSH whiteBrush;
    CMenuLocateDlg locateMenu;
    CMenuOutDlg outMenu;
    CMenuSaveDlg saveMenu;
    CMenuTvWallDlg tvWallMenu;
    CMenuTvChanDlg tvChanMenu;

protected:
    void OnOK() override {}
    void OnCancel() override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnItem(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void OpenSubmenu(CMenuButton& item, CWnd& submenu, int height);
    void HideSubmenus();
};

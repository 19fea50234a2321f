#pragma once
// The TV-wall picture windows of the alarm configuration: the downloaded picture of a wall,
// fitted into the window, with one icon over every screen of the wall, so that the operator can
// pick screens as alarm targets. CAlarmTvWnd (the global settings' TV-wall page) gives every
// chosen screen a window count; CAlarmOutTvWnd (the output editor) only keeps the chosen screens.
// The walls are the TV-wall records of event 903; a missing picture is asked of the library with
// request 904, whose answer comes back through the dispatcher. GUI thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "mfc/AfxWin.h"
#include "tvwall/TvWallRecords.h"
#include "tvwall/TvWallWnd.h"

// The screen icons' notices to their picture window: wParam the icon's control id; for 540 lParam
// is the icon's new chosen mark. 541 makes a screen the current one.
constexpr UINT WM_TVPICTURE_NOTIFY = WM_USER + 540;
constexpr UINT WM_TVPICTURE_NOTIFY2 = WM_USER + 541;

// The window kinds of the picture request and its answer.
constexpr int kAlarmTvPictureKind = 2;
constexpr int kAlarmOutTvPictureKind = 3;

// Where a screen of a wall picture lies in the client area the picture is fitted into.
CRect FittedScreenRect(const TvWallFit& fit, const tagTvWallScreen& screen);
// "<server id as a number>|<output>".
std::string BuildScreenKey(const char* serverId, int output);

// The dialog a picture window serves: its wall combo goes back to the line shown before when a
// picture cannot be shown, and takes the new line when it is.
class ITvPictureOwner {
public:
    virtual void RestoreWallLine() = 0;
    virtual void ConfirmWallLine() = 0;
    // The split buttons of the global settings; the output editor has none.
    virtual void MarkSplitButton(int) {}
    virtual void ClearSplitButtons() {}

protected:
    ~ITvPictureOwner() = default;
};

class CTvPictureWnd : public CWnd {
public:
    explicit CTvPictureWnd(int kind) : kind(kind) {}
    ~CTvPictureWnd() override;

    // A visible child with control id 1 and an empty rectangle; the picture folder is the
    // program folder's "vms", made when missing.
    BOOL Create(CWnd* parent, IAlarmConfigHost* host, ITvPictureOwner* owner);
    void SetWalls(const std::map<int, tagTvWallRecord>& walls);
    const std::map<int, tagTvWallRecord>& Walls() const { return walls; }
    bool HasWall(int wallId) const { return walls.count(wallId) != 0; }

    // Decodes the picture file by its extension; a failure leaves no picture. An empty
    // extension changes nothing.
    bool LoadPictureBitmap(const CString& path);
    void OnPictureDownloaded(int wallId, int failed);
    // The wall data changed: the next showing loads the picture again.
    void ForgetShownWall() { shownWall = -1; }
    void LayoutScreenIcons();

    int RequestedWall() const { return requestedWall; }
    int ShownWall() const { return shownWall; }
    CString PictureFolder() const { return pictureFolder; }
    HBITMAP Picture() const { return picture; }
    // The icon of a screen of a wall laid out since the walls were set; null when it has none.
    HWND Icon(int wallId, const std::string& key) const;

protected:
    // Whether a screen's key is chosen, and the number its icon shows.
    virtual bool IsKeyChosen(const std::string& key) const = 0;
    virtual int KeyNumber(const std::string&) const { return -1; }
    virtual void OnIconNotice(int wallId, const std::string& key, bool chosen) = 0;
    virtual void OnIconCurrent(int, const std::string&) {}
    void RequestPicture(const std::string& file);
    CString PicturePath(const std::string& file) const;
    const tagTvWallScreen* FindScreen(int wallId, const std::string& key) const;

    afx_msg void OnPaint();
    afx_msg LRESULT OnIconNotify(WPARAM id, LPARAM chosen);
    afx_msg LRESULT OnIconNotify2(WPARAM id, LPARAM);
    void DestroyIcons();
    DECLARE_MESSAGE_MAP()

    IAlarmConfigHost* host = nullptr;
    ITvPictureOwner* owner = nullptr;
    std::map<int, tagTvWallRecord> walls;
    int requestedWall = -1;
    int shownWall = -1;
    CString pictureFolder;
    HBITMAP picture = nullptr;
    int pictureWidth = 0;
    int pictureHeight = 0;
    // The screen icons (the TV-wall code's) by wall and screen key, and the screen of each
    // icon's control id.
    std::map<std::pair<int, std::string>, HWND> icons;
    std::map<UINT, std::pair<int, std::string>> iconScreens;
    UINT nextIconId = 100;

private:
    int kind;
};

class CAlarmTvWnd : public CTvPictureWnd {
public:
    CAlarmTvWnd() : CTvPictureWnd(kAlarmTvPictureKind) {}

    // Shows a wall of the list: its picture when the file is there, else the picture is asked
    // for and shown when the answer comes.
    void ShowWall(int wallId);
    // The chosen, enabled screens with their window counts, and the stored screens of walls not
    // shown meanwhile.
    void GetChosenScreens(std::vector<tagAlarmTv>& screens) const;
    void SetChosenScreens(const std::vector<tagAlarmTv>& screens);
    // The current screen's window count, when it is chosen.
    void SetScreenSplit(int count);
    std::pair<int, std::string> CurrentScreen() const { return currentScreen; }

protected:
    bool IsKeyChosen(const std::string& key) const override { return splitMap.count(key) != 0; }
    int KeyNumber(const std::string& key) const override;
    void OnIconNotice(int wallId, const std::string& key, bool chosen) override;
    void OnIconCurrent(int wallId, const std::string& key) override;

private:
    std::pair<int, std::string> currentScreen{-1, std::string()};
    std::map<std::string, int> splitMap;
};

struct tagChosenScreen {
    int serverId = 0;
    int output = 0;
    int unused = 0;
};

class CAlarmOutTvWnd : public CTvPictureWnd {
public:
    CAlarmOutTvWnd() : CTvPictureWnd(kAlarmOutTvPictureKind) {}

    // The chosen screens become the saved ones that a change is measured against.
    void SaveSelection() { saved = chosen; }
    bool IsSelectionChanged() const;
    const std::map<std::string, tagChosenScreen>& Chosen() const { return chosen; }

protected:
    bool IsKeyChosen(const std::string& key) const override { return chosen.count(key) != 0; }
    void OnIconNotice(int wallId, const std::string& key, bool chosen) override;

private:
    std::map<std::string, tagChosenScreen> chosen;
    std::map<std::string, tagChosenScreen> saved;
};

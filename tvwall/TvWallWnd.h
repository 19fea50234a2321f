#pragma once
// The TV-wall picture window: one wall of a VMS server drawn fitted into the window, with a screen
// icon over each of its screens. The operator chooses the screens that shall show the videos by
// their icons; only screens of a server that is on line and granted can be chosen. A missing wall
// picture is asked of the device-logic library (command 904) and shown when event 904 reports it.
// The send dialog owns the window as its child 1.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mfc/Wnd.h"
#include "tvwall/TvWallRecords.h"

class CSendtoVMSDlg;
class ISendToVmsHost;
class XMLSend;

constexpr UINT IDC_TVWALL_PICTURE = 1;
// The window kind of the send dialog's picture window in command and event 904.
constexpr int kTvWallPictureKind = 1;

// The screen icon: a small child that draws its number and, when chosen, a mark. A click on an
// enabled icon toggles the mark, redraws the parent and, when the icon was made with a message,
// sends it to the parent (wParam the icon's control id, lParam the new mark).
HWND CreateScreenIcon(HWND parent, UINT id, UINT notifyMessage = 0);
void SetScreenIconSelected(HWND icon, int selected);
void SetScreenIconNumber(HWND icon, int number);
bool IsScreenIconSelected(HWND icon);
int ScreenIconNumber(HWND icon);

// The text after the last "." of the path, without the dot; empty when there is none.
std::string GetFileExtension(const std::string& path);

// Where a picture of pw x ph lands when fitted, centred, into the client rectangle.
struct TvWallFit {
    double scale = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
TvWallFit FitTvWallPicture(const RECT& client, int pictureWidth, int pictureHeight);

// The rights and state rule for a screen: its server is known, on line and grants its number.
bool IsScreenUsable(ISendToVmsHost& host, const tagTvWallScreen& screen);

class CTvWallWnd : public CWnd {
public:
    CTvWallWnd(ISendToVmsHost& host, CSendtoVMSDlg& owner);
    ~CTvWallWnd() override;

    BOOL Create(CWnd* parent, const RECT& place);

    // Takes the walls the last event 903 brought; the wall shown is forgotten.
    void SyncWalls();
    const std::map<int, tagTvWallRecord>& Walls() const { return walls; }

    void LoadWall(int wallId, XMLSend* model);
    void OnPictureDownloaded(int wallId, int result);
    void GetSelectedScreens(std::vector<tagTvWallScreen>& out) const;
    void SaveModel(const CString& name);
    void UpdateIconStates();
    void LayoutScreens();
    // Shows no wall any more, so the next LoadWall loads the picture and lays the screens out again.
    void ForgetWall() { currentWallId = -1; }

    int CurrentWallId() const { return currentWallId; }
    int PendingWallId() const { return pendingWallId; }
    bool HasPicture() const { return picture != nullptr; }
    const std::string& PictureFolder() const { return pictureFolder; }
    SIZE PictureSize() const { return pictureSize; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void RequestPicture(const std::string& pictureName);
    bool LoadPicture(const std::string& path);
    void DeletePicture();
    void DestroyIcons();
    std::string PicturePath(const tagTvWallRecord& wall) const;
    void Warn(const wchar_t* key);

    ISendToVmsHost& host;
    CSendtoVMSDlg& owner;
    std::map<int, tagTvWallRecord> walls;  // each screen's icon is this window's own
    int currentWallId = -1;
    int pendingWallId = -1;
    // The model whose screens show chosen, by id: a model deleted meanwhile selects nothing.
    std::uint32_t currentModelId = 0;
    std::string pictureFolder;  // 8-bit, without a final separator
    HBITMAP picture = nullptr;
    SIZE pictureSize{};
};

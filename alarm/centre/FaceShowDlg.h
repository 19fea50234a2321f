#pragma once
// The face-detection view (dialog 308): the pictures of the last 24 faces the library detected on
// one channel, in two rows of twelve tiles, oldest first. A click on a tile shows that face at its
// own size with its time of day in a small borderless window (dialog 309) just above the strip.
// Closing the view asks the library to stop the detection; the main working dialog hides it when
// the library answers.

#include "corvex/Corvex.h"
#include "mfc/AfxWin.h"
#include "skin/StaticEx.h"

#include <array>
#include <cstdint>
#include <deque>

enum : UINT {
    IDD_FACE_SHOW = 308,
    IDD_FACE_SHOW_ONE = 309,
};

// What the view needs of the program above it; every call is on the GUI thread.
class IFaceShowHost {
public:
    virtual ~IFaceShowHost() = default;
    // Null when the library is missing: then the view asks nothing.
    virtual ICorvex* Corvex() = 0;
    virtual CString Translate(const wchar_t* key) = 0;
};

struct FaceRecord {
    std::int32_t width = 0;
    std::int32_t height = 0;
    CString picturePath;
    std::int64_t time = 0;  // seconds since 1970
};

// The view's fields of the library's face records.
namespace FaceRecordFields {
// The detection value the start answer gives and every face event and the stop request carry.
inline std::int32_t DetectionValue(const LogicCommand& record)
{
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(record.wide40) & 0xFFFFFFFFu);
}
}  // namespace FaceRecordFields

// The picture window: one face at its own size and its time of day under it.
class CFaceShowOneDlg : public CDialog {
public:
    CFaceShowOneDlg();
    ~CFaceShowOneDlg() override;

    BOOL Create(IFaceShowHost* host, CWnd* parent);
    void ShowFace(int width, int height, const CString& picturePath, std::int64_t time);

    CStaticEx picture;
    CStaticEx timeText;
    CBrush backgroundBrush;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);

private:
    IFaceShowHost* host = nullptr;
};

class CFaceShowDlg : public CDialog {
public:
    static constexpr int kTileCount = 24;
    static constexpr int kTilesPerRow = 12;
    static constexpr int kTilePitch = 82;

    explicit CFaceShowDlg(IFaceShowHost& host);
    ~CFaceShowDlg() override;

    // Template 308 is registered beforehand; the view is a pop-up owned by parent.
    BOOL Create(CWnd* parent);

    // The library's answer to a start: the device, channel and detection value whose faces the
    // view shows from now on, with an empty strip.
    void SetChannel(const LogicCommand& startAnswer);
    // One detected face; faces of another device, channel or detection value change nothing.
    void OnFaceDetected(const LogicCommand& face);

    std::array<CStaticEx, kTileCount> tiles;
    char deviceId[32] = {};
    std::int32_t channel = 0;
    std::int32_t detectionValue = 0;
    std::deque<FaceRecord> faces;
    std::int32_t hover = 0;
    std::int32_t hoveredTile = -1;
    CFaceShowOneDlg pictureWindow;
    // The picture file each tile shows; empty while it shows none.
    std::array<CString, kTileCount> shownPaths;

protected:
    DECLARE_MESSAGE_MAP()
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnClose();
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);

private:
    void ResetTile(int index);
    // Loads a picture into a tile; a file that is missing, not a picture or too large leaves the
    // tile as it was.
    void LoadTile(int index, const CString& path);

    IFaceShowHost& host;
};

// "hh:mm:ss" of a face's local time of day; -1 in each field when it cannot be converted.
CString FaceTimeText(std::int64_t time);

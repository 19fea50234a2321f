/*
 * Keeps a rolling strip of detected faces for one device, channel and detection value. SetChannel
 * fixes those three and empties the strip; OnFaceDetected then drops events that do not match and
 * appends usable ones to faces, whose index is also the tile index. OnMouseMove leaves the tile
 * under the pointer in hover and hoveredTile, which OnSetCursor and OnLButtonDown read, and a
 * click hands that tile's record to pictureWindow. OnClose only posts a stop request built from
 * the same three values.
 */
#include "FaceShowDlg.h"

#include "AlarmCentreShared.h"

#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Time.h"
#include "win/Utf.h"

#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

constexpr COLORREF kTimeColour = 0xB3B3B3;
constexpr int kTimeWidth = 50;
constexpr int kTimeHeight = 20;
// A face picture is small; a file beyond this is not one.
constexpr std::uintmax_t kLargestPicture = 8u * 1024u * 1024u;
constexpr int kLargestSide = 2048;

// Brings a static back to its blank look, both right after creation and when a tile is emptied
// later. The old bitmap is released here, and a repaint is asked for only when the control has a
// window.
void PrepareStatic(CStaticEx& text, const CString& emptyText)
{
    text.SetText(emptyText);
    text.backColor = kAlarmPopupBackground;
    text.opaque = 1;
    text.plainStretch = 1;
    text.picture.DeleteObject();
    text.pictureShown = 0;
    if (text.GetSafeHwnd() != nullptr)
        text.Invalidate(FALSE);
}

// Tests a file by really loading it as a bitmap and dropping the result. Type and size are checked
// first, so an oversized file is never decoded; a failed size query also rejects the file.
bool UsablePicture(const CString& path)
{
    std::error_code error;
    const std::filesystem::path file(NativePath(path.GetString()));
    if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > kLargestPicture ||
        error)
        return false;
    HANDLE image = ::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (image == nullptr)
        return false;
    ::DeleteObject(static_cast<HGDIOBJ>(image));
    return true;
}

}  // namespace

CString FaceTimeText(std::int64_t time)
{
    // The -1 starting values survive a failed conversion and print as "-1:-1:-1"; five past nine
    // and three seconds prints as "09:05:03".
    std::tm local{};
    int hour = -1, minute = -1, second = -1;
    if (PlatformLocalTime(static_cast<std::time_t>(time), &local)) {
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    CString text;
    text.Format(L"%02d:%02d:%02d", hour, minute, second);
    return text;
}

BEGIN_MESSAGE_MAP(CFaceShowOneDlg, CDialog)
ON_WM_CREATE()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CFaceShowOneDlg::CFaceShowOneDlg()
{
    backgroundBrush.CreateSolidBrush(kAlarmPopupBackground);
}

CFaceShowOneDlg::~CFaceShowOneDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CFaceShowOneDlg::Create(IFaceShowHost* faceHost, CWnd* parent)
{
    // Stored before the window is made, because CDialog::Create runs OnCreate, which already
    // translates through host.
    host = faceHost;
    return CDialog::Create(IDD_FACE_SHOW_ONE, parent);
}

int CFaceShowOneDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    const CString empty = host != nullptr ? host->Translate(L"") : CString();
    picture.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this);
    timeText.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this);
    PrepareStatic(picture, empty);
    PrepareStatic(timeText, empty);
    timeText.textColor = kTimeColour;
    // Small enough for "hh:mm:ss" to fit the 50 pixels the time has.
    timeText.font.CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg");
    return 0;
}

void CFaceShowOneDlg::ShowFace(int width, int height, const CString& picturePath, std::int64_t time)
{
    picture.LoadImageFile(picturePath);
    picture.MoveWindow(0, 0, width, height);
    timeText.SetText(FaceTimeText(time));
    // Centred under the picture: a face 200 wide puts the 50-pixel time at x = 75, and one only 30
    // wide puts it at x = -10.
    timeText.MoveWindow((width - kTimeWidth) / 2, height, kTimeWidth, kTimeHeight);
}

void CFaceShowOneDlg::OnRButtonDown(UINT flags, CPoint point)
{
    ShowWindow(SW_HIDE);
    CDialog::OnRButtonDown(flags, point);
}

void CFaceShowOneDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // Borderless: a press anywhere drags the window.
    SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    CDialog::OnLButtonDown(flags, point);
}

HBRUSH CFaceShowOneDlg::OnCtlColor(CDC*, CWnd*, UINT)
{
    return static_cast<HBRUSH>(backgroundBrush.GetSafeHandle());
}

BEGIN_MESSAGE_MAP(CFaceShowDlg, CDialog)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CFaceShowDlg::CFaceShowDlg(IFaceShowHost& host) : host(host)
{}

CFaceShowDlg::~CFaceShowDlg()
{
    // Also takes down the picture window, which was created with this view as its parent, while
    // pictureWindow is still a live member.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CFaceShowDlg::Create(CWnd* parent)
{
    return CDialog::Create(IDD_FACE_SHOW, parent);
}

int CFaceShowDlg::OnCreate(LPCREATESTRUCT create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    CString caption;
    GetWindowText(caption);
    SetWindowText(host.Translate(caption));
    for (int i = 0; i < kTileCount; ++i) {
        const int column = i % kTilesPerRow;
        const int row = i / kTilesPerRow;
        // Tiles are 80 pixels square with 2 pixels between them: index 13 is column 1, row 1 and
        // spans 84 to 164 both ways.
        tiles[i].Create(L"", WS_CHILD | WS_VISIBLE,
                        CRect(column * kTilePitch + 2, row * kTilePitch + 2, column * kTilePitch + kTilePitch,
                              row * kTilePitch + kTilePitch),
                        this);
        ResetTile(i);
    }
    if (pictureWindow.Create(&host, this))
        pictureWindow.ShowWindow(SW_HIDE);
    return 0;
}

void CFaceShowDlg::ResetTile(int index)
{
    PrepareStatic(tiles[index], host.Translate(L""));
    shownPaths[index].Empty();
}

void CFaceShowDlg::LoadTile(int index, const CString& path)
{
    // The trial load comes first, so LoadImageFile is tried only on a file that decodes;
    // shownPaths changes only when the tile reports that it took the picture.
    if (!UsablePicture(path))
        return;
    if (tiles[index].LoadImageFile(path))
        shownPaths[index] = path;
}

void CFaceShowDlg::SetChannel(const LogicCommand& startAnswer)
{
    std::memset(deviceId, 0, sizeof deviceId);
    CopyFixedText(deviceId, sizeof deviceId, FieldText(startAnswer.deviceId, sizeof deviceId));
    channel = startAnswer.channel;
    detectionValue = FaceRecordFields::DetectionValue(startAnswer);
    for (int i = 0; i < kTileCount; ++i)
        ResetTile(i);
    hoveredTile = -1;
    faces.clear();
}

void CFaceShowDlg::OnFaceDetected(const LogicCommand& face)
{
    if (FieldText(face.deviceId, sizeof deviceId) != FieldText(deviceId, sizeof deviceId) || face.channel != channel ||
        FaceRecordFields::DetectionValue(face) != detectionValue)
        return;
    // A path that fills the whole field has lost its end: it names no file of the library's.
    if (std::memchr(face.secondText, '\0', sizeof face.secondText) == nullptr)
        return;
    // The picture window takes the face's size; a face without a sensible one is not shown.
    if (face.part1 <= 0 || face.part2 <= 0 || face.part1 > kLargestSide || face.part2 > kLargestSide)
        return;
    FaceRecord record;
    record.width = face.part1;
    record.height = face.part2;
    record.picturePath = CString(Utf8ToWide(FieldText(face.secondText, sizeof face.secondText)).c_str());
    record.time = static_cast<std::int64_t>(face.word24);
    // Dropping the oldest before appending keeps at most 24 records, so every index in faces has a
    // tile.
    if (faces.size() >= static_cast<std::size_t>(kTileCount))
        faces.pop_front();
    faces.push_back(record);
    // Dropping a face moves the others down one place, so all occupied tiles are loaded again: at
    // the 25th face the second oldest goes to tile 0 and the new one to tile 23.
    for (std::size_t k = 0; k < faces.size(); ++k)
        LoadTile(static_cast<int>(k), faces[k].picturePath);
}

void CFaceShowDlg::OnClose()
{
    ICorvex* corvex = host.Corvex();
    if (corvex == nullptr)
        return;
    LogicCommand request = MakeLogicCommand(LOGIC_CMD_FACE_DETECT_STOP);
    request.value = detectionValue;
    request.channel = channel;
    request.wide32 = 0;
    CopyFixedText(request.deviceId, sizeof deviceId, FieldText(deviceId, sizeof deviceId));
    corvex->PostCommand(&request);
}

BOOL CFaceShowDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (hover != 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CFaceShowDlg::OnMouseMove(UINT flags, CPoint point)
{
    // GetWindowRect gives screen coordinates, so the client point is converted to match.
    CPoint screen = point;
    ClientToScreen(&screen);
    hover = 0;
    hoveredTile = -1;
    for (int i = 0; i < kTileCount; ++i) {
        CRect rect;
        tiles[i].GetWindowRect(&rect);
        if (rect.PtInRect(screen)) {
            hover = 1;
            hoveredTile = i;
            break;
        }
    }
    CDialog::OnMouseMove(flags, point);
}

void CFaceShowDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // hoveredTile can name a tile that holds no face yet, so it is checked against faces.size()
    // before indexing.
    if (hover != 0 && hoveredTile >= 0 && hoveredTile < static_cast<int>(faces.size())) {
        const FaceRecord& face = faces[static_cast<std::size_t>(hoveredTile)];
        pictureWindow.ShowFace(face.width, face.height, face.picturePath, face.time);
        CRect view;
        GetWindowRect(&view);
        // The left edge lines up with the clicked tile's column and the bottom edge meets the top
        // of the view: a 200 by 240 face on tile 14 starts 166 right of view.left and 260 above
        // view.top. SWP_NOACTIVATE leaves the active window as it is.
        pictureWindow.SetWindowPos(nullptr, view.left + (hoveredTile % kTilesPerRow) * kTilePitch + 2,
                                   view.top - face.height - kTimeHeight, face.width, face.height + kTimeHeight,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    CDialog::OnLButtonDown(flags, point);
}

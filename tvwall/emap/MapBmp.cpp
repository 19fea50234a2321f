/*
 * Builds the map window's skinned buttons and search box, switches them as groups, and times
 * presses on the map tree. CreateControls makes the controls from the ini file; the enabling,
 * showing and rectangle-saving methods then act on those that have a window, so they may be called
 * before loading or after a partial load.
 */
#include "MapBmp.h"

#include "win/Time.h"

namespace {

constexpr COLORREF kCaptionColour = RGB(255, 255, 255);

}  // namespace

void CMapBmp::CreateControls()
{
    const CString ini = IniFilePath();
    auto text = [this](const wchar_t* key) { return translate ? translate(key) : CString(key); };
    struct Row {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
        const wchar_t* caption;
    };
    // A null caption leaves out the SetCaption call. An id changed here has to change in the map
    // window's constants too, or its clicks reach no handler.
    const Row rows[] = {
        {L"quit", &quit, 146, nullptr},      {L"mapfull", &mapFull, 145, nullptr},
        {L"hide", &hide, 147, nullptr},      {L"send", &send, 1162, L"send Main"},
        {L"ptz", &ptz, 1160, L"PTZControl"}, {L"talk", &talk, 1161, L"Start Talk"},
        {L"close", &close, 1032, L"stop"},   {L"Search", &search, 1159, nullptr},
    };
    for (const Row& row : rows) {
        // Loading again replaces the controls of an earlier load.
        if (row.button->GetSafeHwnd() != nullptr)
            row.button->DestroyWindow();
        LoadButton(row.name, L"MainButtons", ini, row.button, row.id);
        if (row.caption != nullptr)
            row.button->SetCaption(text(row.caption));
        row.button->textColor = kCaptionColour;
    }
    if (searchCombo.GetSafeHwnd() != nullptr)
        searchCombo.DestroyWindow();
    LoadComboBox(&searchCombo, L"SearchCombo", L"SearchCombo", ini, 1157, FALSE);
}

void CMapBmp::DrawBitmap(CDC* dc, const CRect& rect)
{
    if (bitmap == nullptr || dc == nullptr)
        return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    // The earlier object is kept so that it can be selected back: a bitmap still selected into a
    // device context cannot be deleted.
    HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), bitmap);
    // Only the size of rect counts: (10,20)-(110,70) copies 100 x 50 pixels to the origin of dc.
    dc->BitBlt(0, 0, rect.Width(), rect.Height(), &memory, 0, 0, SRCCOPY);
    ::SelectObject(memory.GetSafeHdc(), old);
}

void CMapBmp::EnableControls(BOOL enable)
{
    for (CWnd* control : {static_cast<CWnd*>(&send), static_cast<CWnd*>(&ptz), static_cast<CWnd*>(&talk),
                          static_cast<CWnd*>(&close), static_cast<CWnd*>(&hide), static_cast<CWnd*>(&quit),
                          static_cast<CWnd*>(&mapFull), static_cast<CWnd*>(&search), static_cast<CWnd*>(&searchCombo)})
        if (control->GetSafeHwnd() != nullptr)
            control->EnableWindow(enable);
}

// The PTZ button is also unchecked, whichever way enable goes.
void CMapBmp::EnableVideoButtons(BOOL enable)
{
    if (ptz.GetSafeHwnd() != nullptr) {
        ptz.checked = 0;
        ptz.Invalidate();
    }
    for (CxSkinButton* button : {&send, &ptz, &talk, &close})
        if (button->GetSafeHwnd() != nullptr)
            button->EnableWindow(enable);
}

void CMapBmp::ShowControls(BOOL show)
{
    for (CWnd* control : {static_cast<CWnd*>(&send), static_cast<CWnd*>(&ptz), static_cast<CWnd*>(&talk),
                          static_cast<CWnd*>(&close), static_cast<CWnd*>(&hide), static_cast<CWnd*>(&quit),
                          static_cast<CWnd*>(&mapFull), static_cast<CWnd*>(&search), static_cast<CWnd*>(&searchCombo)})
        if (control->GetSafeHwnd() != nullptr)
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The rectangles are in screen coordinates, so they go stale when the window moves. A button
// without a window leaves its rectangle as it was.
void CMapBmp::SaveVideoButtonRects()
{
    const std::pair<CxSkinButton*, CRect*> pairs[] = {
        {&close, &closeRect}, {&send, &sendRect}, {&ptz, &ptzRect}, {&talk, &talkRect}};
    for (const auto& [button, rect] : pairs)
        if (button->GetSafeHwnd() != nullptr)
            button->GetWindowRect(rect);
}

BEGIN_MESSAGE_MAP(CMapTreeCtrl, CTreeCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMapTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // Stamped before the base handler, which can send the tree's click notifications before it
    // returns; their handlers would otherwise see the time of the previous press.
    lastButtonDown = GetTickCount();
    CTreeCtrl::OnLButtonDown(flags, point);
}

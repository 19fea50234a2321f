/*
 * Reads a window's skin from its INI file, sizes the window, paints its background and creates its
 * controls. LoadSkin stores the owner and the paths, then looks up the backgrounds, applies the
 * main settings and calls the derived class's CreateControls, which uses the loaders. A loader
 * reads a control's rectangle from keys that start with the control's name and, for buttons, combo
 * boxes and the slider's track, cuts that same rectangle out of the shared backgrounds, so a
 * control matches the picture it lies on.
 */
#include "LoadBmp.h"

#include "SkinButton.h"
#include "SkinCbx.h"
#include "SkinDraw.h"
#include "SkinServices.h"
#include "SkinSlider.h"
#include "SkinValues.h"
#include "StaticEx.h"

#include "win/Dialogs.h"

namespace {

constexpr const wchar_t* kMainSettings = L"MainSettings";
// The backgrounds of a skin: up (the window's shape and face), over, down and disabled.
constexpr const wchar_t* kBackgroundKeys[] = {L"BackImage_Up", L"BackImage_Over", L"BackImage_Down",
                                              L"BackImage_Disable"};

// The logo strip: the top of column 398 of the background is repeated from x = 400 up to the
// logo, which is drawn 391 pixels from the right edge.
constexpr int kLogoFromRight = 391;
constexpr int kLogoColumnSource = 398;
constexpr int kLogoColumnStart = 400;
constexpr int kLogoColumnHeight = 72;
constexpr int kLogoWidth = 221;

// Room for the drop-down list under a skinned combo box.
constexpr int kComboListHeight = 50;

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
constexpr DWORD kStaticStyle = WS_CHILD | WS_VISIBLE;
constexpr UINT kStaticId = 0xFFFF;
constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                              CBS_HASSTRINGS | CBS_AUTOHSCROLL;

// The name and the suffix are simply joined: "Play" with "_Position" reads the key
// "Play_Position".
CString Key(const CString& name, const wchar_t* suffix) { return name + suffix; }

// Without a background, out stays an empty bitmap and the returned handle is null. The handle
// still belongs to out, so it lasts only as long as out keeps it.
HBITMAP CutOne(HBITMAP background, const CRect& rect, CBitmap& out)
{
    if (background)
        CopyBitmapRect(CBitmap::FromHandle(background), &out, rect.left, rect.top, rect.right, rect.bottom);
    return out;
}

} // namespace

// The box has no owner window and is modal, so loading waits here until the user closes it.
void ShowSkinLoadFailure(const CString& bitmapName)
{
    CString text;
    text.Format(L"%s: %s %s!", TranslateSkinText(L"Load background image").GetString(), bitmapName.GetString(),
                TranslateSkinText(L"failed").GetString());
    ::MessageBoxW(nullptr, text, TranslateSkinText(L"System Prompt"), MB_OK | MB_ICONEXCLAMATION);
}

CLoadBmp::~CLoadBmp() = default;

HBITMAP CLoadBmp::FindNamedBitmap(const CString& name, bool complain)
{
    HBITMAP bitmap = FindSkinBitmap(name);
    if (!bitmap && complain)
        ShowSkinLoadFailure(name);
    return bitmap;
}

void CLoadBmp::LoadSkin(CWnd* ownerWindow, const CString& relativeIniPath, const CString& interfaceDir,
                        const CString& applicationDir, int logoFlag)
{
    // The owner and both path parts must be set before the three steps below: IniFilePath joins
    // the paths, and the controls are created as children of the owner. The backgrounds come
    // before CreateControls because the loaders cut images out of them.
    owner = ownerWindow;
    iniPath = relativeIniPath;
    interfaceDirectory = interfaceDir;
    applicationDirectory = applicationDir;
    hasLogo = logoFlag;
    LoadBackgroundImages();
    ApplyMainSettings();
    CreateControls();
}

BOOL CLoadBmp::LoadBackgroundImages()
{
    const CString ini = IniFilePath();
    const CString upName = ReadSkinString(kMainSettings, kBackgroundKeys[0], ini);
    // Only the Up background is required. A missing name ends the load silently, while a name the
    // map lacks also shows the failure message.
    if (upName.IsEmpty())
        return FALSE;
    backgroundUp = FindNamedBitmap(upName, true);
    if (!backgroundUp)
        return FALSE;
    // These three may stay null without a message; CutOne then leaves the matching control images
    // empty.
    backgroundOver = FindSkinBitmap(ReadSkinString(kMainSettings, kBackgroundKeys[1], ini));
    backgroundDown = FindSkinBitmap(ReadSkinString(kMainSettings, kBackgroundKeys[2], ini));
    backgroundDisable = FindSkinBitmap(ReadSkinString(kMainSettings, kBackgroundKeys[3], ini));
    // Only the value 1 looks up a logo picture, but with any other nonzero value DrawBackground
    // still paints the strip.
    if (hasLogo == 1)
        logo = FindSkinBitmap(ReadSkinString(kMainSettings, L"BackImage_Log", ini));
    return TRUE;
}

void CLoadBmp::MakeBackgroundPixels(const CString& iniFile)
{
    // In the order a window's first paint meets them: its face, its disabled controls (the login's
    // server field), then what a pointer brings. One the window meets before it is made here is
    // made by the window's own thread, so the first ones come first.
    for (const int index : {0, 3, 1, 2})
        if (const CString name = ReadSkinString(kMainSettings, kBackgroundKeys[index], iniFile); !name.IsEmpty())
            MakeSkinBitmapPixels(FindSkinBitmap(name));
}

void CLoadBmp::ApplyMainSettings()
{
    const CString ini = IniFilePath();
    // Both switches are read for the derived skins; the base gives them no meaning.
    ReadSkinInt(kMainSettings, L"IsUseMask", ini);
    int width = 0, height = 0;
    GetMainWindowSize(width, height);
    if (owner && owner->GetSafeHwnd())
        owner->MoveWindow(0, 0, width, height, TRUE);
    ReadSkinInt(kMainSettings, L"IsFullScreen", ini);
}

void CLoadBmp::GetMainWindowSize(int& width, int& height)
{
    ParseSkinPoint(ReadSkinString(kMainSettings, L"MainWindow_Size", IniFilePath()), width, height);
}

void CLoadBmp::DrawBackground(CDC* dc)
{
    if (!dc || !dc->m_hDC || !owner || !owner->GetSafeHwnd() || !backgroundUp)
        return;
    CRect client;
    owner->GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();

    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    // The background is copied at its own size, not stretched, starting from its top left corner.
    const HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(backgroundUp));
    dc->BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
    if (hasLogo != 0) {
        // For a window 1024 wide this copies 633 columns starting at x = 400. The logo then goes
        // to x = 633 and covers the part of the strip beneath it, so it has to be drawn after the
        // loop.
        for (int i = 0; i < width - kLogoFromRight; ++i)
            dc->BitBlt(kLogoColumnStart + i, 0, 1, kLogoColumnHeight, &memory, kLogoColumnSource, 0, SRCCOPY);
        if (logo) {
            memory.SelectObject(static_cast<HGDIOBJ>(logo));
            dc->BitBlt(width - kLogoFromRight, 0, kLogoWidth, height, &memory, 0, 0, SRCCOPY);
        }
    }
    // The borrowed bitmaps must not be left selected when the memory DC is destroyed, so its
    // original one goes back in.
    memory.SelectObject(old);
}

BOOL CLoadBmp::CreateMaskRegion(COLORREF key, CRgn& region)
{
    if (!backgroundUp)
        return FALSE;
    // A region that already exists is emptied and reused, so a caller may pass the same CRgn
    // again; the shape of an earlier call does not add to the new one.
    if (region.m_hObject)
        region.SetRectRgn(0, 0, 0, 0);
    else
        region.CreateRectRgn(0, 0, 0, 0);
    AddBitmapRegion(region, backgroundUp, key);
    return TRUE;
}

void CLoadBmp::SetMaskRegionWhenShown(CWnd& window, COLORREF key)
{
    ::SetWindowRgnWhenShown(window.GetSafeHwnd(), [this, key]() -> HRGN {
        // This runs later than the call that registered it and reads backgroundUp through this, so
        // the skin object must still exist then. Detach hands the region over; otherwise the local
        // CRgn would delete it on return.
        CRgn region;
        return CreateMaskRegion(key, region) ? static_cast<HRGN>(region.Detach()) : nullptr;
    });
}

CRect CLoadBmp::ReadControlRect(const CString& name, const CString& section, const CString& iniFile)
{
    // Invisible controls are not skipped: the loaders go on and create them with this empty
    // rectangle, so their window exists for code that uses it.
    if (ReadSkinInt(section, Key(name, L"_IsVisible"), iniFile) == 0)
        return CRect(0, 0, 0, 0);
    return CRect(ParseSkinRect(ReadSkinString(section, Key(name, L"_Position"), iniFile)));
}

void CLoadBmp::CutBackgrounds(const CRect& rect, CutImages& images) const
{
    CutOne(backgroundUp, rect, images.up);
    CutOne(backgroundOver, rect, images.over);
    CutOne(backgroundDown, rect, images.down);
    CutOne(backgroundDisable, rect, images.disable);
}

void CLoadBmp::LoadButton(const CString& name, const CString& section, const CString& iniFile, CxSkinButton* button,
                          UINT id)
{
    if (!button)
        return;
    const CRect rect = ReadControlRect(name, section, iniFile);
    CutImages images;
    CutBackgrounds(rect, images);
    button->Create(L"", kButtonStyle, rect, owner, id);
    // The order here is up, down, over, disable, whereas CutImages lists over before down; the
    // combo box and the slider also pass down before over.
    button->TakeBitmaps(images.up, images.down, images.over, images.disable);
    const CString tip = ReadSkinString(section, Key(name, L"_TipText"), iniFile);
    if (!tip.IsEmpty())
        button->SetToolTipText(TranslateSkinText(tip));
}

void CLoadBmp::LoadStatic(const CString& name, const CString& section, const CString& iniFile, CStaticEx* text)
{
    if (!text)
        return;
    const CRect rect = ReadControlRect(name, section, iniFile);
    text->Create(L"", kStaticStyle, rect, owner, kStaticId);
    // The back colour is part of the skin files but the static draws on its parent's background.
    ParseSkinColor(ReadSkinString(section, Key(name, L"_BackColor"), iniFile));
    // The colour is stored after Create, so the static is invalidated below to be painted again
    // with it.
    text->textColor = ParseSkinColor(ReadSkinString(section, Key(name, L"_TextColor"), iniFile));
    if (text->GetSafeHwnd())
        text->Invalidate(FALSE);
}

void CLoadBmp::LoadComboBox(CSkinCbx* combo, const CString& name, const CString& section, const CString& iniFile,
                            UINT id, BOOL dropList)
{
    if (!combo)
        return;
    CRect rect = ReadControlRect(name, section, iniFile);
    CutImages images;
    CutBackgrounds(rect, images);
    combo->SetBitmaps(&images.up, &images.down, &images.over, &images.disable);
    // The images are cut first, at the height of the closed box. Windows counts the drop-down list
    // in a combo box's height, so a rectangle from 10 to 30 is then created as 10 to 80.
    rect.bottom += kComboListHeight;
    combo->Create(kComboStyle | (dropList ? CBS_DROPDOWNLIST : CBS_DROPDOWN), rect, owner, id);
}

void CLoadBmp::LoadSlider(CSkinSlider* slider, const CString& name, const CString& section, const CString& iniFile,
                          UINT id)
{
    if (!slider)
        return;
    const CRect rect = ReadControlRect(name, section, iniFile);
    CBitmap track;
    CutOne(backgroundUp, rect, track);

    HBITMAP thumbs[4] = {};
    const wchar_t* keys[4] = {L"BackImage_Normal", L"BackImage_Over", L"BackImage_Down", L"BackImage_Disable"};
    for (int i = 0; i < 4; ++i) {
        // The thumbs come from the fixed section "Slider", whatever section holds the control's
        // position. The first one missing shows its message and ends the load, leaving the slider
        // window uncreated.
        thumbs[i] = FindNamedBitmap(ReadSkinString(L"Slider", keys[i], iniFile), true);
        if (!thumbs[i])
            return;
    }
    slider->SetBitmaps(CBitmap::FromHandle(thumbs[0]), CBitmap::FromHandle(thumbs[2]), CBitmap::FromHandle(thumbs[1]),
                       CBitmap::FromHandle(thumbs[3]), &track);
    slider->CreateSlider(rect, owner, id);
}

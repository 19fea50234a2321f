/*
 * Makes the controls of the slice-analysis window from the skin's entries and gives them their
 * captions, tips, colours and command ids. Each group follows one pattern: load the control by its
 * entry name, then set its text through the translator and its colours. Places come from the skin,
 * while the combos' rows, the slice windows' slots and the enabling of buttons are left to the
 * window that owns the controls.
 */
#include "SliceAnalyseBmp.h"

#include "skin/SkinValues.h"
#include "win/User.h"

#include <cstdio>

namespace {

constexpr COLORREF kCaptionColour = RGB(179, 179, 179);
constexpr COLORREF kComboTextColour = RGB(160, 160, 160);
constexpr COLORREF kLabelBackColour = RGB(27, 27, 27);
constexpr COLORREF kSliceBackColour = RGB(112, 112, 112);

// May be called before the control has a window: the fields are set in either case, and only an
// existing window is repainted.
void MakeOpaque(CStaticEx& text, COLORREF back, COLORREF fore)
{
    text.opaque = 1;
    text.backColor = back;
    text.textColor = fore;
    if (text.GetSafeHwnd() != nullptr)
        text.Invalidate(FALSE);
}

}  // namespace

CSliceAnalyseBmp::CSliceAnalyseBmp(std::function<std::wstring(const wchar_t*)> translate)
    : translate(std::move(translate))
{}

void CSliceAnalyseBmp::CreateControls()
{
    const CString ini = IniFilePath();
    const CString buttons = L"MainButtons";
    const CString statics = L"StaticText";

    LoadButton(L"StartAnalyse", buttons, ini, &analyseButton, IDC_SLICE_START);
    analyseButton.SetCaption(T(L"Slice"));
    analyseButton.textColor = kCaptionColour;

    LoadButton(L"Mute", buttons, ini, &muteButton, IDC_SLICE_MUTE);
    muteButton.SetToolTipText(T(L"Mute"));
    // The button is made with its id and tip but starts hidden, as the exit button below does.
    muteButton.ShowWindow(SW_HIDE);

    // The name is the skin entry and the tip a translation key; the two differ for "NextF", whose
    // tip is "FrameForward".
    struct PlayButton {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
        const wchar_t* tip;
    } const playButtons[] = {
        {L"Snapshot", &snapshotButton, IDC_SLICE_SNAPSHOT, L"Snapshot"},
        {L"Pause", &pauseButton, IDC_SLICE_PAUSE, L"Pause"},
        {L"Play", &playButton, IDC_SLICE_PLAY, L"Play"},
        {L"Fast", &fastButton, IDC_SLICE_FAST, L"Fast"},
        {L"Slow", &slowButton, IDC_SLICE_SLOW, L"Slow"},
        {L"NextF", &frameButton, IDC_SLICE_NEXT_FRAME, L"FrameForward"},
        {L"Stop", &stopButton, IDC_SLICE_STOP, L"Stop"},
    };
    for (const PlayButton& entry : playButtons) {
        LoadButton(entry.name, buttons, ini, entry.button, entry.id);
        entry.button->SetToolTipText(T(entry.tip));
    }

    LoadButton(L"Exit", buttons, ini, &exitButton, IDC_SLICE_EXIT);
    exitButton.SetCaption(T(L"Exit"));
    exitButton.textColor = kCaptionColour;
    exitButton.ShowWindow(SW_HIDE);

    LoadStatic(L"PlayWnd", statics, ini, &playWindow);
    playWindow.SetText(L"");
    // Black behind the picture; the text colour is passed back in unchanged, so only the
    // background is replaced.
    MakeOpaque(playWindow, RGB(0, 0, 0), playWindow.textColor);

    LOGFONT description{};
    description.lfHeight = 15;
    wcscpy(description.lfFaceName, L"MS Shell Dlg");
    comboFont.CreateFontIndirect(&description);
    for (CSkinCbx* combo : {&beforeCombo, &afterCombo, &intervalCombo}) {
        // The old font is released first, because a CFont must not still hold a handle when a new
        // font is created in it.
        combo->font.DeleteObject();
        combo->font.CreateFontIndirect(&description);
        // Font and colour are stored before LoadComboBox runs; a combo that already has a window
        // is repainted with them.
        combo->textColor = kComboTextColour;
        if (combo->GetSafeHwnd() != nullptr)
            combo->Invalidate(FALSE);
    }
    // The entry name is a lookup key and has to match the skin's spelling, "BeforTime".
    LoadComboBox(&beforeCombo, L"BeforTime", L"Combo", ini, IDC_SLICE_BEFORE, TRUE);
    LoadComboBox(&afterCombo, L"AfterTime", L"Combo", ini, IDC_SLICE_AFTER, TRUE);
    LoadComboBox(&intervalCombo, L"Interval", L"Combo", ini, IDC_SLICE_INTERVAL, TRUE);

    struct Label {
        const wchar_t* name;
        CStaticEx* text;
    } const labels[] = {
        {L"Before", &beforeLabel}, {L"After", &afterLabel}, {L"Interval", &intervalLabel}, {L"Time", &timeLabel}};
    for (const Label& label : labels) {
        LoadStatic(label.name, statics, ini, label.text);
        label.text->SetText(T(label.name));
        // A caption whose skin gives it a back colour is drawn on it, over the skin's panel.
        const CString back = ReadSkinString(statics, CString(label.name) + L"_BackColor", ini);
        if (!back.IsEmpty())
            MakeOpaque(*label.text, ParseSkinColor(back), label.text->textColor);
    }

    // Skin entries count from 1 and the arrays from 0: "FlagTime1" and "FlagNum1" fill element 0.
    // The longest name, nine characters with its digit, fits the buffer; more digits or a longer
    // prefix must still do so.
    for (int n = 1; n <= kSliceLabels; ++n) {
        wchar_t name[16];
        swprintf(name, std::size(name), L"FlagTime%d", n);
        CStaticEx& time = timeLabels[static_cast<std::size_t>(n - 1)];
        LoadStatic(name, statics, ini, &time);
        MakeOpaque(time, kLabelBackColour, RGB(255, 255, 255));
        swprintf(name, std::size(name), L"FlagNum%d", n);
        CStaticEx& number = numberLabels[static_cast<std::size_t>(n - 1)];
        LoadStatic(name, statics, ini, &number);
        MakeOpaque(number, kLabelBackColour, RGB(255, 255, 255));
    }
    for (int n = 1; n <= kSliceZoomWindows; ++n) {
        wchar_t name[16];
        swprintf(name, std::size(name), L"ZoomWnd%d", n);
        CSliceVideoStatic& zoom = zoomWindows[static_cast<std::size_t>(n - 1)];
        LoadStatic(name, statics, ini, &zoom);
        // The zoom and slice windows share one background, which shows them as empty places until
        // a picture is drawn.
        MakeOpaque(zoom, kSliceBackColour, zoom.textColor);
    }
    // All twenty read the one "NormalWnd" place; the window moves them into its slots.
    for (CSliceVideoStatic& slice : sliceWindows) {
        LoadStatic(L"NormalWnd", statics, ini, &slice);
        MakeOpaque(slice, kSliceBackColour, slice.textColor);
    }

    // Without its thumb images the loader would stop the window on a load-failure message: the
    // slider is then made bare at an empty place, and the window's code still drives it.
    if (ReadSkinString(L"Slider", L"BackImage_Normal", ini).IsEmpty())
        playSlider.CreateSlider(CRect(), owner, IDC_SLICE_SLIDER);
    else
        LoadSlider(&playSlider, L"PlayControl", L"Slider", ini, IDC_SLICE_SLIDER);
    playSlider.minimum = 0;
    playSlider.maximum = 100;
    // The slider is not moved while it holds the mouse capture, so a drag in progress is not
    // pulled back to the start.
    if (playSlider.position != 0 && (playSlider.GetSafeHwnd() == nullptr || ::GetCapture() != playSlider.GetSafeHwnd()))
        playSlider.SetPos(0);

    LoadButton(L"Left", buttons, ini, &leftButton, IDC_SLICE_LEFT);
    leftButton.SetToolTipText(T(L"LastOne"));
    LoadButton(L"Right", buttons, ini, &rightButton, IDC_SLICE_RIGHT);
    rightButton.SetToolTipText(T(L"NextOne"));
}

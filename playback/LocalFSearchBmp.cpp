#include "LocalFSearchBmp.h"

#include "skin/SkinServices.h"

#include <cwchar>

namespace {

constexpr COLORREF kButtonCaption = RGB(179, 179, 179);
constexpr COLORREF kComboText = RGB(160, 160, 160);
constexpr COLORREF kMessageText = RGB(0, 216, 255);

}  // namespace

void CLocalFSearchBmp::CreateControls()
{
    const CString ini = IniFilePath();
    const CString buttons = L"MainButtons";
    // Buttons with a tip of their own replace the skin file's; a null tip keeps the file's.
    const struct {
        const wchar_t* name;
        CxSkinButton* button;
        UINT id;
        const wchar_t* tip;
    } rows[] = {
        {L"OpenFile", &openButton, IDC_LF_OPEN_FILE, L"OpenFile"},
        {L"Mute", &muteButton, IDC_LF_MUTE, L"Mute"},
        {L"Snapshot", &snapshotButton, IDC_LF_SNAPSHOT, L"Snapshot"},
        {L"SearchTree", &findButton, IDC_LF_FIND_NEXT, nullptr},
        {L"Pause", &pauseButton, IDC_LF_PAUSE, L"Pause"},
        {L"Play", &playButton, IDC_LF_PLAY, L"Play"},
        {L"RecyclePlay", &playAllButton, IDC_LF_PLAY_ALL, L"RecyclePlay"},
        {L"Fast", &fastButton, IDC_LF_FAST, L"Fast"},
        {L"Slow", &slowButton, IDC_LF_SLOW, L"Slow"},
        {L"FirstF", &frameBackButton, IDC_LF_FRAME_BACK, L"FrameBackward"},
        {L"LastF", &frameForwardButton, IDC_LF_FRAME_FORWARD, L"FrameForward"},
        {L"Stop", &stopButton, IDC_LF_STOP, L"Stop"},
        {L"DelFile", &deleteButton, IDC_LF_DELETE, nullptr},
        {L"Search", &searchButton, IDC_LF_SEARCH, nullptr},
        {L"Multi", &multiButton, IDC_LF_MULTI, L"a part Multi"},
    };
    for (const auto& row : rows) {
        LoadButton(row.name, buttons, ini, row.button, row.id);
        if (row.tip != nullptr && row.button->GetSafeHwnd() != nullptr)
            row.button->SetToolTipText(TranslateSkinText(row.tip));
    }
    for (auto [button, key] : {std::pair{&deleteButton, L"DeleteFile"}, std::pair{&searchButton, L"Search"}}) {
        button->SetCaption(TranslateSkinText(key));
        button->textColor = kButtonCaption;
    }

    LoadStatic(L"PlayBackground", L"StaticText", ini, &pictureArea);
    if (pictureArea.GetSafeHwnd() != nullptr)
        pictureArea.SetText(TranslateSkinText(L""));
    pictureArea.backColor = pictureBackColour;
    pictureArea.opaque = 1;
    // A snapshot shown in the area is scaled smoothly when its size differs from the area's.
    pictureArea.plainStretch = 0;
    if (pictureArea.GetSafeHwnd() != nullptr)
        pictureArea.Invalidate(FALSE);

    LOGFONTW face{};
    face.lfHeight = 15;
    std::wcscpy(face.lfFaceName, L"MS Shell Dlg");
    const struct {
        CSkinCbx* combo;
        const wchar_t* name;
        UINT id;
        BOOL dropList;
    } combos[] = {
        {&fileTypeCombo, L"FileType", IDC_LF_FILE_TYPE, TRUE},
        {&userCombo, L"User", IDC_LF_USER, TRUE},
        {&findCombo, L"Search", IDC_LF_FIND_TEXT, FALSE},
    };
    for (std::size_t i = 0; i < std::size(combos); ++i) {
        LoadComboBox(combos[i].combo, combos[i].name, L"Combo", ini, combos[i].id, combos[i].dropList);
        comboFonts[i].CreateFontIndirect(&face);
        combos[i].combo->textColor = kComboText;
        if (combos[i].combo->GetSafeHwnd() != nullptr) {
            combos[i].combo->SetFont(&comboFonts[i]);
            combos[i].combo->Invalidate(FALSE);
        }
    }

    const struct {
        CStaticEx* label;
        const wchar_t* name;
        const wchar_t* text;
    } labels[] = {
        {&startTimeLabel, L"StartTime", L"StartTime:"},
        {&endTimeLabel, L"EndTime", L"EndTime:"},
        {&fileTypeLabel, L"FileType", L"FileType:"},
        {&userLabel, L"User", L"User:"},
    };
    for (const auto& label : labels) {
        LoadStatic(label.name, L"StaticText", ini, label.label);
        // The page does not paint under its children: a label draws its own piece of the
        // background under its text, else it shows whatever was on the screen there before.
        CutImages pieces;
        CutBackgrounds(ReadControlRect(label.name, L"StaticText", ini), pieces);
        if (pieces.up.m_hObject != nullptr) {
            label.label->picture.DeleteObject();
            label.label->picture.Attach(pieces.up.Detach());
            label.label->backgroundPicture = 1;
        }
        // The combos' face: the labels' own height would cut "StartTime:" short.
        if (label.label->font.m_hObject == nullptr)
            label.label->font.CreateFontIndirect(&face);
        if (label.label->GetSafeHwnd() != nullptr)
            label.label->SetText(TranslateSkinText(label.text));
    }

    LoadStatic(L"PlayInfo", L"StaticText", ini, &playInfo);
    // The player's status line (speed, frames, played and total time) fills the whole line: a
    // smaller face than the labels' keeps its total time in sight.
    if (playInfo.font.m_hObject == nullptr) {
        LOGFONTW status{};
        status.lfHeight = 12;
        std::wcscpy(status.lfFaceName, L"MS Shell Dlg");
        playInfo.font.CreateFontIndirect(&status);
    }
    playInfo.opaque = 1;
    playInfo.backColor = pictureBackColour;
    playInfo.textColor = kMessageText;
    if (playInfo.GetSafeHwnd() != nullptr)
        playInfo.Invalidate(FALSE);

    LoadSlider(&playSlider, L"PlayControl", L"Slider", ini, IDC_LF_SLIDER);
    playSlider.minimum = 0;
    playSlider.maximum = 100;
    if (playSlider.position != 0 && playSlider.GetSafeHwnd() != nullptr && ::GetCapture() != playSlider.GetSafeHwnd()) {
        playSlider.position = 0;
        playSlider.Invalidate(FALSE);
    }
}

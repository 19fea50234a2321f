/*
 * Gathers the window's controls as public members, with their command ids and the sizes of the
 * control arrays. CreateControls makes them from the skin, taking their texts from the translator
 * given to the constructor. The same id constants serve the loading of a button and the window's
 * message map, so a changed id reaches both.
 */
#pragma once
// The skin of the slice-analysis window ("SliceAnalyse.ini"): every control of the window, made
// from the skin file's sections "MainButtons", "StaticText", "Combo" and "Slider".

#include "SliceVideoStatic.h"
#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"
#include "skin/SkinSlider.h"
#include "skin/StaticEx.h"

#include <array>
#include <functional>
#include <string>

constexpr UINT IDC_SLICE_START = 146;
constexpr UINT IDC_SLICE_SNAPSHOT = 1036;
constexpr UINT IDC_SLICE_PAUSE = 1106;
constexpr UINT IDC_SLICE_PLAY = 1270;
constexpr UINT IDC_SLICE_FAST = 1271;
constexpr UINT IDC_SLICE_SLOW = 1082;
constexpr UINT IDC_SLICE_NEXT_FRAME = 1272;
constexpr UINT IDC_SLICE_STOP = 1273;
// Equals the standard IDCANCEL, so a dialog's cancel command reaches the same handler as this
// button.
constexpr UINT IDC_SLICE_EXIT = 2;
constexpr UINT IDC_SLICE_MUTE = 1279;
constexpr UINT IDC_SLICE_BEFORE = 1275;
constexpr UINT IDC_SLICE_AFTER = 1277;
constexpr UINT IDC_SLICE_INTERVAL = 1276;
constexpr UINT IDC_SLICE_SLIDER = 1278;
constexpr UINT IDC_SLICE_LEFT = 5677;
constexpr UINT IDC_SLICE_RIGHT = 5678;
// No member here carries this id: the window attaches its time picker to the dialog's own control.
constexpr UINT IDC_SLICE_TIME = 1084;

// Windows belong to slices and labels to places on the screen, so there are more windows than
// labels.
constexpr int kSliceWindows = 20;
constexpr int kSliceZoomWindows = 3;
constexpr int kSliceLabels = 8;

class CSliceAnalyseBmp : public CLoadBmp {
public:
    // The window's texts go through translate.
    explicit CSliceAnalyseBmp(std::function<std::wstring(const wchar_t*)> translate);
    ~CSliceAnalyseBmp() override = default;

    void CreateControls() override;

    CxSkinButton snapshotButton;
    CxSkinButton pauseButton;
    CxSkinButton playButton;
    CxSkinButton slowButton;
    CxSkinButton fastButton;
    CxSkinButton frameButton;
    CxSkinButton stopButton;
    CxSkinButton analyseButton;
    CxSkinButton exitButton;
    CxSkinButton muteButton;
    CSkinCbx beforeCombo;
    CSkinCbx afterCombo;
    CSkinCbx intervalCombo;
    std::array<CSliceVideoStatic, kSliceZoomWindows> zoomWindows;
    CSliceVideoStatic playWindow;
    std::array<CSliceVideoStatic, kSliceWindows> sliceWindows;
    std::array<CStaticEx, kSliceLabels> timeLabels;
    CStaticEx beforeLabel;
    CStaticEx afterLabel;
    CStaticEx intervalLabel;
    CStaticEx spareLabel;  // never created
    CStaticEx timeLabel;
    CSkinSlider playSlider;
    CxSkinButton leftButton;
    CxSkinButton rightButton;
    std::array<CStaticEx, kSliceLabels> numberLabels;

private:
    // Returns a CString of its own, so the translator's temporary text may end with the call.
    CString T(const wchar_t* key) { return CString(translate(key).c_str()); }
    std::function<std::wstring(const wchar_t*)> translate;
    CFont comboFont;
};

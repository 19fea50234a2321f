#pragma once
// The skin of the local-recording page ("Interface\lfSearch_config.ini"): the player's and the
// page's buttons, the three combo boxes, the labels, the message line, the picture area and the
// play slider, each made from its own section of the file. The page owns the skin and reaches its
// controls through it.

#include "skin/LoadBmp.h"
#include "skin/SkinButton.h"
#include "skin/SkinCbx.h"
#include "skin/SkinSlider.h"
#include "skin/StaticEx.h"

constexpr UINT IDC_LF_OPEN_FILE = 1243;
constexpr UINT IDC_LF_SNAPSHOT = 1082;
constexpr UINT IDC_LF_PAUSE = 1237;
constexpr UINT IDC_LF_PLAY = 145;
constexpr UINT IDC_LF_SLOW = 1106;
constexpr UINT IDC_LF_FAST = 1226;
constexpr UINT IDC_LF_FRAME_BACK = 1036;
constexpr UINT IDC_LF_FRAME_FORWARD = 1227;
constexpr UINT IDC_LF_STOP = 1225;
constexpr UINT IDC_LF_DELETE = 1232;
constexpr UINT IDC_LF_SEARCH = 1229;
constexpr UINT IDC_LF_MUTE = 1242;
constexpr UINT IDC_LF_FIND_NEXT = 1241;
constexpr UINT IDC_LF_PLAY_ALL = 1245;
constexpr UINT IDC_LF_MULTI = 1279;
constexpr UINT IDC_LF_FILE_TYPE = 1228;
constexpr UINT IDC_LF_USER = 1230;
constexpr UINT IDC_LF_FIND_TEXT = 1240;
constexpr UINT IDC_LF_SLIDER = 1231;

class CLocalFSearchBmp : public CLoadBmp {
public:
    void CreateControls() override;

    CxSkinButton openButton, snapshotButton, pauseButton, playButton, slowButton, fastButton, frameBackButton,
        frameForwardButton, stopButton, deleteButton, searchButton, muteButton, findButton, playAllButton, multiButton;
    CSkinCbx fileTypeCombo, userCombo, findCombo;
    CStaticEx startTimeLabel, endTimeLabel, fileTypeLabel, userLabel, playInfo, pictureArea;
    CSkinSlider playSlider;
    // The picture area's colour, put back when it stops showing a snapshot.
    COLORREF pictureBackColour = RGB(27, 27, 27);

private:
    CFont comboFonts[3];
};

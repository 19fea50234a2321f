#pragma once
// The small modeless dialog in which the operator adjusts the picture of one live channel:
// brightness, contrast, saturation and chrominance on sliders with their numbers beside them,
// plus "Default" and "Restore". Every slider movement goes to the device at once.

#include "mfc/AfxWin.h"

class CColorDlg : public CDialog {
public:
    enum { IDD = 147 };

    CColorDlg();

    // Reads the channel's values from the device into the sliders; sends nothing.
    void LoadVideoColor();
    // Takes the slider values, forgets device and channel and destroys the window.
    afx_msg void OnClose();
    BOOL OnInitDialog() override;

    // Written by the owner before LoadVideoColor.
    char deviceId[32] = {};
    int channel = -1;
    // 1 after construction and after closing, 0 while the window is open.
    int closed = 1;

    // brightness, contrast, saturation, chrominance
    int shownValues[4] = {};
    int loadedValues[4] = {50, 50, 50, 50};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnDefault();
    afx_msg void OnRestore();
    DECLARE_MESSAGE_MAP()

private:
    void ShowValues(const int values[4]);
    // Sends the shown values, each held to 20..80, to the device.
    void ApplyValues();

    CSliderCtrl sliders[4];
};

// A report list whose cells may have a text colour of their own from a 128 x 64 table.
class CColorListCtrl : public CListCtrl {
public:
    static constexpr int kRows = 128;
    static constexpr int kColumns = 64;

    CColorListCtrl() = default;

    COLORREF cellBackground = RGB(255, 255, 255);
    // Text colour of each cell, 0 = none of its own. Owners write entries directly.
    COLORREF colorTable[kRows][kColumns] = {};

protected:
    afx_msg void OnCustomDraw(NMHDR* notify, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

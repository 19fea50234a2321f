#pragma once
// A picture of the whole desktop that slowly loses its colour: a snapshot of the virtual screen
// shown in a borderless window on top of everything, replaced every half second by a greyer
// copy until it is fully grey after five seconds. The quit dialog shows it behind itself.

#include "mfc/AfxWin.h"

#include <cstddef>
#include <cstdint>

class CFadeWnd : public CWnd {
public:
    CFadeWnd();
    ~CFadeWnd() override;
    CFadeWnd(const CFadeWnd&) = delete;
    CFadeWnd& operator=(const CFadeWnd&) = delete;

    // Creates the window over the virtual screen with its snapshot and starts the fade; FALSE
    // when the window cannot be created.
    BOOL StartFade();

    HBITMAP snapshot = nullptr;      // the screen when the fade started; never changed
    HBITMAP fadedPicture = nullptr;  // the snapshot greyed to the current percentage
    int percentage = 0;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};

// Greys 32-bit pixels (blue, green, red, unused) in place: each channel X becomes
// trunc(grey x c + X x (1 - c)) with grey = (R + G + B) / 3 and c = percentage / 100; the
// fourth byte becomes 0.
void FadePixels(std::uint8_t* pixels, std::size_t count, int percentage);

// A new 32-bit DIB section of the snapshot greyed to the percentage; null when there is no
// snapshot or it cannot be made.
HBITMAP MakeFadedPicture(HBITMAP snapshot, int percentage);

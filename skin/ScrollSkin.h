#pragma once
// The scroll-bar skin scheme: for each part of a scroll bar, the skin bitmap or pattern brush
// that paints it, and the colours standing for the system colours. The application keeps one
// for the life of the process.

#include "win/Gdi.h"

class CSkinScheme {
public:
    virtual COLORREF GetColor(int colorIndex) = 0;
    virtual HBRUSH GetColorBrush(int colorIndex) = 0;
    virtual HBITMAP GetBitmap(int partId) = 0;
    virtual HBRUSH GetBrush(int partId) = 0;
    virtual int Reserved(int value) = 0;

protected:
    ~CSkinScheme() = default;
};

// Part ids: 111..128 the vertical bar, 129..146 the horizontal one (track, arrow buttons and
// thumb, each in its states).
constexpr int kScrollSkinFirstPart = 111;
constexpr int kScrollSkinLastPart = 146;

class CScrollSkin final : public CSkinScheme {
public:
    CScrollSkin() = default;
    ~CScrollSkin() = default;
    CScrollSkin(const CScrollSkin&) = delete;
    CScrollSkin& operator=(const CScrollSkin&) = delete;

    // Index 50 stands for the colour value 1; the others are the system colours.
    COLORREF GetColor(int colorIndex) override;
    // The system colour brush; the platform owns it.
    HBRUSH GetColorBrush(int colorIndex) override;
    // Borrowed from the skin bitmap map; "DEFAULT.bmp" stands in for an unknown part or a part
    // whose bitmap is missing.
    HBITMAP GetBitmap(int partId) override;
    // A pattern brush of the part's bitmap, made once per part and kept for the whole process.
    HBRUSH GetBrush(int partId) override;
    int Reserved(int value) override;
};

// The bitmap name of a part id; null outside 111..146.
const wchar_t* ScrollSkinPartName(int partId);

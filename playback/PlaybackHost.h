#pragma once
// What the playback module needs of the application, handed in when the application creates
// its windows. The playback code never reaches the application any other way.

#include "win/Types.h"

#include <string>

class IPlaybackHost {
public:
    virtual std::wstring TranslateText(const wchar_t* key) = 0;
    // The application's three user-interface fonts: 0 "MS Shell Dlg" 10 x 8 thin, 1 12 x 7 light,
    // 2 12 x 5 light; null when the application has none.
    virtual HFONT UiFont(int index) = 0;

protected:
    ~IPlaybackHost() = default;
};

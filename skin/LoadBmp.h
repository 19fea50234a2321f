#pragma once
// The base of the per-window skin classes. A skinned window owns one skin object, hands it the
// window and its skin INI file when it initialises, and lets it paint its background. The base
// reads the backgrounds and the main settings; each derived class creates the window's controls
// in CreateControls through the loaders, which read each control's keys and cut its images out
// of the backgrounds.

#include "mfc/AfxWin.h"

class CxSkinButton;
class CStaticEx;
class CSkinCbx;
class CSkinSlider;

class CLoadBmp {
public:
    CLoadBmp() = default;
    virtual ~CLoadBmp();
    CLoadBmp(const CLoadBmp&) = delete;
    CLoadBmp& operator=(const CLoadBmp&) = delete;

    // Each derived skin creates its window's controls here.
    virtual void CreateControls() = 0;

    // relativeIniPath: "\Interface" followed by the window's file name; applicationDirectory ends
    // with a backslash. Runs the loading steps in order whatever the first one returns.
    void LoadSkin(CWnd* ownerWindow, const CString& relativeIniPath, const CString& interfaceDirectory,
                  const CString& applicationDirectory, int logoFlag);

    // TRUE when the "BackImage_Up" background was found in the skin bitmap map.
    BOOL LoadBackgroundImages();
    // Makes the pixels of the backgrounds a skin file names (the full path of its INI) on the calling
    // thread: a window made later with that skin finds them ready for its shape and first paint.
    static void MakeBackgroundPixels(const CString& iniFile);
    // Moves the owner to (0,0) with the size of "MainWindow_Size".
    void ApplyMainSettings();
    void DrawBackground(CDC* dc);
    void GetMainWindowSize(int& width, int& height);
    // The Up background without its key-coloured pixels; FALSE, region untouched, without it.
    BOOL CreateMaskRegion(COLORREF key, CRgn& region);
    // The window's shape is that region, made when the window can first be seen: windows made
    // hidden at start pay for it only once shown. Without the background, no shape.
    void SetMaskRegionWhenShown(CWnd& window, COLORREF key);

    // The loaders; iniFile is the full path of the skin INI file.
    void LoadButton(const CString& name, const CString& section, const CString& iniFile, CxSkinButton* button,
                    UINT id);
    // The PTZ panel's press-and-hold buttons (CPtzButton) load exactly as the other buttons.
    void LoadPtzButton(const CString& name, const CString& section, const CString& iniFile, CxSkinButton* button,
                       UINT id)
    {
        LoadButton(name, section, iniFile, button, id);
    }
    void LoadStatic(const CString& name, const CString& section, const CString& iniFile, CStaticEx* text);
    void LoadComboBox(CSkinCbx* combo, const CString& name, const CString& section, const CString& iniFile, UINT id,
                      BOOL dropList);
    void LoadSlider(CSkinSlider* slider, const CString& name, const CString& section, const CString& iniFile, UINT id);

    // The full path of the skin INI file.
    CString IniFilePath() const { return applicationDirectory + iniPath; }

    CString applicationDirectory;
    CString iniPath;
    CString interfaceDirectory;
    // Borrowed from the skin bitmap map, never freed here.
    HBITMAP backgroundUp = nullptr;
    HBITMAP backgroundOver = nullptr;
    HBITMAP backgroundDown = nullptr;
    HBITMAP backgroundDisable = nullptr;
    CWnd* owner = nullptr;
    HBITMAP logo = nullptr;
    int hasLogo = 0;

protected:
    // "%s_IsVisible" and "%s_Position" of a control: its rectangle, empty when invisible.
    static CRect ReadControlRect(const CString& name, const CString& section, const CString& iniFile);
    // The control's images cut out of the four backgrounds: Up, Over, Down, Disable.
    struct CutImages {
        CBitmap up, over, down, disable;
    };
    void CutBackgrounds(const CRect& rect, CutImages& images) const;
    // The bitmap the map holds under the name read from the key; shows the load-failure message
    // when the map lacks it and complain is set.
    static HBITMAP FindNamedBitmap(const CString& name, bool complain);
};

// The message shown when a skin bitmap named by a skin file is missing from the map.
void ShowSkinLoadFailure(const CString& bitmapName);

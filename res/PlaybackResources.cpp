#include "PlaybackResources.h"

#include "win/Dialogs.h"
#include "win/Resources.h"
#include "win/User.h"

namespace {

// The owner gives both their final size; the templates keep the size they were drawn with.
void RegisterChild(int id, int cx, int cy)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.style = WS_CHILD | WS_VISIBLE | DS_SETFONT;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.fontName = L"MS Shell Dlg";
    dialog.fontSize = 8;
    RegisterDialogTemplate(dialog);
}

}  // namespace

void RegisterPlaybackResources()
{
    // The calendar paints its whole face itself; it is not hit-test transparent, since the window
    // manager would pass its clicks through to the page under it.
    RegisterChild(IDD_PLAYBACK_MONTH, 249, 148);
    RegisterChild(IDD_PLAYBACK_TIME_BAR, 705, 91);
}

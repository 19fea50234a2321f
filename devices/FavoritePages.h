#pragma once
// What the favourites and history pages share: their per-user document file, their button bars,
// their painting and the opening of an entry in the main view's grid.

#include <string>
#include <vector>

#include "mfc/AfxWin.h"
#include "model/XMLHistory.h"

class CFLXmlNode;
class CxSkinButton;
class ILiveGridView;
class ITaskStepSink;

// Favourite kinds of the document's entries.
enum : int {
    FAV_DEPARTMENT = 2,
    FAV_RECORDER = 3,
    FAV_CAMERA = 4,
    FAV_CHANNEL = 5,
    FAV_TASK = 7,
    FAV_PLAN = 8,
};

// Folder "Favorite" or "History" of the program's folder, created when missing, and in it
// user_server.xml. Both names come from outside and may hold anything: they are made safe for a
// file name first.
CString FavoritePagePath(const CString& programFolder, const wchar_t* folderName, const CString& user,
                         const CString& server);

// The file a page's document comes from and goes back to. A file that is there but cannot be read
// is left alone: the page starts empty and never writes over it.
class CFavoriteFile {
public:
    void Load(XMLHistory& document, const CString& path);
    // Writes the document back; nothing before a load or after a failed one.
    void Save(XMLHistory& document);
    const CString& Path() const { return path; }
    bool KeptUnreadable() const { return keepUnreadable; }

private:
    CString path;
    bool keepUnreadable = false;
};

// The ANSI form of a label as the document stores it; empty when it does not fit the 64-byte
// name field.
bool FavoriteNameFits(const std::string& name);
std::string FavoriteName(const CString& text);
CString FavoriteLabel(const char* name);

struct FavoritePageButton {
    UINT id;
    const wchar_t* captionKey;
    RECT place;
    RECT source;
};
// Creates the buttons of a page's bar with images cut from the four bitmaps (normal, down, over,
// disabled).
void CreateFavoritePageButtons(CWnd* page, const FavoritePageButton* descs, CxSkinButton* buttons, int count,
                               const wchar_t* const bitmaps[4]);

// The page's background: the panel's middle strip stretched down to its bottom piece.
void PaintFavoritePage(CDC* dc, int height);

// The document item of the organisation node the entry names, or null when the organisation lacks
// it or (recorders, cameras, channels) the device is not on line.
CFLXmlNode* ResolveFavorite(const XMLFavorite& favourite);

// Opens what the node holds in the grid from the selected pane on, as the tree's drop does. True
// when every openable channel found a pane (none found counts as done); false when the panes ran
// out first. The selection moves on to the next pane after each open when asked.
bool OpenNodeInPanes(ILiveGridView& grid, ITaskStepSink* steps, CFLXmlNode* node, bool advanceSelection,
                     std::vector<std::wstring>& deviceIds, std::vector<int>& channels);

// The first two icons of every page's image list: a folder and the page's root.
constexpr int kFolderIcon = 0;
constexpr int kRootIcon = 1;

// The ids of the 16x16 icons of a page's image list, in index order.
void BuildFavoriteImageList(CImageList& images, const UINT* iconIds, int count);

// Gives a page's tree its icons, its colours from the colour file ("<name>TreeCtrlBK",
// "<name>TreeCtrlTextColor") and its place above the button bar.
void PrepareFavoritePageTree(CTreeCtrl& tree, CImageList& images, const UINT* iconIds, int count,
                             const wchar_t* colourName);

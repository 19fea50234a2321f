#pragma once
// Two combo boxes with behaviour of their own. CFolderComboBox lists the folders of the
// operator's favourites as an indented tree with icons under the root entry "Favorite"; the
// favourite folder chooser picks the folder to save a channel in with it. CAutoSelectCmb is an
// editable combo that selects, while the operator types, the entry in which the typed text
// occurs earliest.

#include "mfc/AfxWin.h"

#include <memory>
#include <vector>

class XMLDirectory;

// The record of each folder entry, its item data; owned by the combo.
struct tagFolderItem {
    int kind = 0;  // 0 the "Favorite" root, 1 a folder; also the image index
    int depth = 1; // 1 the root, 2 top-level folders, one more per level below
    CString name;
    XMLDirectory* node = nullptr; // null for the root
};

class CFolderComboBox : public CComboBox {
public:
    CFolderComboBox();
    ~CFolderComboBox() override;

    // (Re)fills the list from the favourites panel's document.
    void LoadFolders();
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

    BYTE loaded = 0;
    tagFolderItem* rootItem = nullptr;
    CImageList images;

protected:
    void PreSubclassWindow() override;
    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void FreeRecords();
    void AddEntry(int kind, int depth, const CString& name, XMLDirectory* node);
    void AddSubFolders(XMLDirectory* folder, int depth);

    // The combo keeps its records itself: a fill made before the combo box's window is fully
    // made never reaches the list's item data, so the list cannot be trusted to hold them all.
    std::vector<std::unique_ptr<tagFolderItem>> records;
};

class CAutoSelectCmb : public CComboBox {
public:
    CAutoSelectCmb() = default;
    ~CAutoSelectCmb() override;

    virtual void OnEditChange();

    // The combo's edit child (id 1001), attached on the first edit change.
    CEdit* edit = nullptr;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

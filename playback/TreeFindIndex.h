#pragma once
// "Find next" over an organisation tree: the department, device and channel items by their
// texts, matched without case, one match after the other, and the last ten texts searched for
// offered again in the search combo.

#include "devices/MyTreeCtrl.h"
#include "mfc/AfxWin.h"

#include <list>
#include <string>
#include <vector>

class IPlaybackHost;

class CTreeFindIndex {
public:
    // Walks the tree depth first; a new organisation needs a new index.
    void Rebuild(CMyTreeCtrl& tree);
    // Selects and shows the next item whose text holds the text; false when the text is empty or
    // nothing matches (the caller says so). Remembers the text in the history.
    bool FindNext(CMyTreeCtrl& tree, const std::wstring& text);
    // The history into the combo, with the text last searched for in its edit.
    void FillCombo(CComboBox& combo, const std::wstring& text) const;
    // A page's "find next" for the text in its combo: the next match selected and the history in
    // the combo, or the page's message box that there is none.
    void FindNextOfCombo(CWnd& page, CMyTreeCtrl& tree, CComboBox& combo, IPlaybackHost& host);
    // The drop-down as wide as its widest text.
    static void WidenDropDown(CComboBox& combo);

    const std::list<std::wstring>& History() const { return history; }

private:
    struct Entry {
        HTREEITEM item;
        std::wstring name;
    };
    std::vector<Entry> entries;
    std::wstring lastText;
    std::vector<HTREEITEM> matches;
    std::size_t position = 0;
    HTREEITEM lastMatch = nullptr;
    std::list<std::wstring> history;
};

/*
 * Searches a flat copy of the tree's item texts, so that stepping through matches does not walk
 * the tree again. Rebuild fills entries in the order of the tree; FindNext gathers the matches
 * when the text changes and otherwise moves position through them, wrapping at the end. The item
 * handles in entries and matches belong to the tree, so Rebuild has to run after the tree is
 * refilled and before the next search.
 */
#include "TreeFindIndex.h"

#include "PlaybackHost.h"

#include "model/FLXmlNode.h"

#include <algorithm>
#include <cwctype>

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

void CTreeFindIndex::Rebuild(CMyTreeCtrl& tree)
{
    // With lastText empty the next search counts as a new one and resets position and lastMatch
    // too.
    lastText.clear();
    matches.clear();
    entries.clear();
    if (tree.GetSafeHwnd() == nullptr)
        return;
    std::vector<HTREEITEM> pending;
    for (HTREEITEM root = tree.GetRootItem(); root != nullptr; root = tree.GetNextSiblingItem(root))
        pending.push_back(root);
    // The stack is taken from its back, so roots and children go in reversed to come out in tree
    // order.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        HTREEITEM item = pending.back();
        pending.pop_back();
        std::vector<HTREEITEM> children;
        for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
        auto* node = reinterpret_cast<CFLXmlNode*>(tree.GetItemData(item));
        // An item without a node is left out, but its children are already on the stack.
        if (node == nullptr)
            continue;
        const int type = node->GetNodeType();
        if (type == FL_NODE_DEPARTMENT || type == FL_NODE_DEVICE || type == FL_NODE_CHANNEL)
            entries.push_back(Entry{item, tree.TreeText(item)});
    }
}

bool CTreeFindIndex::FindNext(CMyTreeCtrl& tree, const std::wstring& text)
{
    if (text.empty())
        return false;
    const std::wstring lowered = Lower(text);
    // Lower case on both sides lets "Gate" after "gate" step on to the next match instead of
    // starting over.
    if (lowered != Lower(lastText)) {
        lastText = text;
        position = 0;
        lastMatch = nullptr;
        matches.clear();
        for (const Entry& entry : entries)
            if (Lower(entry.name).find(lowered) != std::wstring::npos)
                matches.push_back(entry.item);
    }
    if (matches.empty())
        return false;
    if (position >= matches.size()) {
        position = 0;
        lastMatch = nullptr;
    }
    // Never the same item twice in a row, unless it is the only match.
    if (matches.size() > 1 && matches[position] == lastMatch)
        position = (position + 1) % matches.size();
    HTREEITEM item = matches[position];
    tree.SelectItem(item);
    tree.SelectSetFirstVisible(item);
    ++position;
    lastMatch = item;
    const bool known =
        std::any_of(history.begin(), history.end(), [&](const std::wstring& entry) { return Lower(entry) == lowered; });
    // Only a text with a match gets here; one already known keeps its place, and beyond ten the
    // oldest leaves.
    if (!known) {
        history.push_back(text);
        while (history.size() > 10)
            history.pop_front();
    }
    return true;
}

void CTreeFindIndex::FillCombo(CComboBox& combo, const std::wstring& text) const
{
    if (combo.GetSafeHwnd() == nullptr)
        return;
    combo.ResetContent();
    for (const std::wstring& entry : history)
        combo.AddString(entry.c_str());
    // ResetContent empties the edit too, so the text is put back last.
    combo.SetWindowText(text.c_str());
}

void CTreeFindIndex::WidenDropDown(CComboBox& combo)
{
    if (combo.GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(&combo);
    // Text is measured in the combo's own font; the DC starts with the system font.
    CFont* font = combo.GetFont();
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    int widest = 0;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
    }
    if (old != nullptr)
        dc.SelectObject(old);
    CRect rect;
    combo.GetClientRect(&rect);
    combo.SetDroppedWidth(static_cast<UINT>(std::max(widest + 2 * GetSystemMetrics(SM_CXVSCROLL), rect.Width())));
}

void CTreeFindIndex::FindNextOfCombo(CWnd& page, CMyTreeCtrl& tree, CComboBox& combo, IPlaybackHost& host)
{
    CString typed;
    if (combo.GetSafeHwnd() != nullptr)
        combo.GetWindowText(typed);
    const std::wstring text = typed.GetString();
    if (!FindNext(tree, text)) {
        MessageBoxW(page.GetSafeHwnd(), host.TranslateText(L"Can't find next!").c_str(),
                    host.TranslateText(L"System Prompt").c_str(), MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    FillCombo(combo, text);
}

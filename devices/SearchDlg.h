#pragma once
// The device tree panel's search dialog: the text and the kinds of index entries to look in (id,
// name, IP address), each "FindNext" selecting the next match in the panel's tree. The panel creates
// it hidden; nothing in the program shows it or fills its index.

#include <string>
#include <vector>

#include "devices/DeviceTreeSearch.h"
#include "mfc/AfxWin.h"

enum : UINT {
    IDD_TREE_SEARCH = 166,
    IDC_SEARCH_TEXT = 1499,
    IDC_SEARCH_BY_ID = 1500,
    IDC_SEARCH_BY_NAME = 1501,
    IDC_SEARCH_BY_IP = 1502,
    IDC_SEARCH_FIND_NEXT = 167,
    IDC_SEARCH_CANCEL = 1212,
};

// The dialog's template, registered when the first one is made.
void RegisterSearchTemplate();

// Widens a combo box's drop-down list to its longest item, as the search boxes want it.
void SizeSearchDropDown(CComboBox& box);

class CSearchDLg : public CDialog {
public:
    CSearchDLg() = default;

    // A hidden child of the device tree panel.
    BOOL Create(CWnd* panel);
    std::vector<tagSearchItem>& Index() { return index; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

    void OnFindNext();
    void OnCancelButton();
    void OnTextDropDown();

private:
    void Prompt(const wchar_t* key);

    CComboBox textBox;
    CString text;
    int byId = 0;
    int byName = 0;
    int byIp = 0;
    std::vector<tagSearchItem> index;
    std::vector<HTREEITEM> results;
    int cursor = 0;
    HTREEITEM lastFound = nullptr;
    std::wstring lastText;
    int lastTypes = 0;
};

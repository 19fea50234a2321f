#pragma once
// The linked-camera editor of a relation (dialog 196): four fixed slots, each with the camera
// picked from a small device tree (dialog 199), its preset and four action switches. OK reports
// the slots to the relation editor with WM_LINKAGE_PART_CHANGED; the editor pulls them with
// GetChannels.

#include <map>
#include <vector>

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "devices/MyTreeCtrl.h"
#include "devices/TreeFillWhenShown.h"
#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

class CFLDepartment;
class CFLDevice;
class CFLChannel;

constexpr int kLinkedCameraSlots = 4;

class CRelateChlTreeDlg : public CDialog {
public:
    BOOL Create(CWnd* parent, IAlarmConfigHost* host);
    // Forgets the last pick and selects the device's item when the tree has it.
    void SelectDevice(const char* deviceId);
    // What a double click on the item picks: an IPC device or a channel, with its department;
    // false for anything else. The owner is told with WM_CHANNELS_PICKED.
    bool PickItem(HTREEITEM item);

    CMyTreeCtrl tree;
    int row = -1;
    CFLXmlNode* pickedDepartment = nullptr;
    CFLDevice* pickedDevice = nullptr;
    CFLChannel* pickedChannel = nullptr;
    int pickedKind = 0;  // 1 a whole device, 0 a channel

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnTreeDblClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeInfoTip(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnDeviceListChanged(WPARAM, LPARAM);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    DECLARE_MESSAGE_MAP()

private:
    IAlarmConfigHost* host = nullptr;
    CTreeFillWhenShown treeFill;
};

class CRelateChannelDlg : public CDialog {
public:
    BOOL Create(CWnd* parent, IAlarmConfigHost* host);

    // Fills the four slots from a relation's linked cameras; a camera without a slot number of
    // its own gets the first free slot, and its id in the list becomes that number.
    void LoadChannels(std::vector<tagRelateChannel>& channels, int relateId, const char* sourceId);
    void GetChannels(std::vector<tagRelateChannel>& channels, int& relateId) const;
    void ResetSlot(int row);
    // Opens the channel tree for a slot row at the point (screen coordinates).
    void OpenChannelTree(int row, POINT at);

    afx_msg void OnConfirm();
    afx_msg void OnDiscard();

    CProcessListCtrl list;
    CRelateChlTreeDlg channelTree;
    std::map<int, tagRelateChannel> slots;
    int slotTaken[kLinkedCameraSlots] = {};
    int relateId = -1;
    char sourceId[32] = {};
    int treeRefill = 0;
    int changeMark = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg LRESULT OnItemClick(WPARAM cell, LPARAM);
    afx_msg LRESULT OnChannelsPicked(WPARAM row, LPARAM);
    afx_msg LRESULT OnButtonCell(WPARAM cell, LPARAM);
    afx_msg LRESULT OnCheckChanged(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void FillSlot(int slot, tagRelateChannel camera);
    void SetSlotCells(int row, const tagRelateChannel& camera);

    IAlarmConfigHost* host = nullptr;
};

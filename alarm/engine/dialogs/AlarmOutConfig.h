#pragma once
// The output editor of a relation (dialog 200): the message servers that send an alarm as a text
// message, the speech servers that speak it, the CDS servers it is reported to and the TV wall
// window it is shown on. It edits copies: OK reports to the relation editor with
// WM_LINKAGE_PART_CHANGED, which pulls the result with GetOutputs; nothing is stored here.
// Created hidden with the relation editor and reloaded at every opening.

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "alarm/engine/AlarmRecords.h"
#include "alarm/engine/dialogs/AlarmConfigHost.h"
#include "alarm/engine/dialogs/AlarmTvWnd.h"
#include "mfc/AfxWin.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "skin/ProcessListCtrl.h"

// The tabs: text messages, speech, the TV wall, and the CDS servers.
enum AlarmOutTab : int { OUT_TAB_MESSAGE = 0, OUT_TAB_SPEECH = 1, OUT_TAB_TVWALL = 2, OUT_TAB_CDS = 3 };

// What a target cell may hold. An address is a dotted IPv4 address or a host name of at most 31
// bytes; a port is a number from 1 to 65535; a telephone number holds digits, "+", "*" and "#"
// only, at most 31 bytes.
bool IsOutputAddress(std::string_view text);
bool ParseOutputPort(std::string_view text, int& port);
bool IsTelephoneNumber(std::string_view text);

class CAlarmOutConfig : public CDialog, public ITvPictureOwner {
public:
    CAlarmOutConfig();
    ~CAlarmOutConfig() override;

    BOOL Create(CWnd* parent, IAlarmConfigHost* host);

    // Builds the CDS boxes, fills the lists and the TV-wall combo from the relation, lays the
    // window out over its parent, shows it and selects the first tab.
    void LoadOutputs(const tagAlarmRelate& relate, int relateId);
    // The result of the last OK (of the load before it). tvs holds one entry when a TV wall was
    // chosen, none otherwise.
    void GetOutputs(std::vector<std::int32_t>& cds, std::vector<tagRelateTts>& tts, std::vector<tagRelateSend>& sends,
                    std::vector<tagRelateTv>& tvs, int& relateId) const;
    // True when some CDS box is checked otherwise than at load.
    bool IsCdsChanged() const;
    void ShowTab(int tab);
    void RestoreWallLine() override;
    void ConfirmWallLine() override;

    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnConfirm();
    afx_msg void OnDiscard();

    // The CDS box of a server id; null when the server has none.
    CButton* CdsBox(int serverId);
    int CurrentTab() const { return currentTab; }

    CTabCtrl tabs;
    CProcessListCtrl sendList;
    CProcessListCtrl ttsList;
    CComboBox wallCombo;
    // The wall picture: laid out on the TV-wall page but hidden by every tab, so its choice
    // only tells the relation editor's close whether something changed.
    CAlarmOutTvWnd picture;
    // Set by Add and Del; cleared by Cancel and by the relation editor's save.
    int editMark = 0;
    // Set by every load; cleared likewise.
    int loadedMark = 0;
    // The TV-wall lines the picture window last confirmed and last chosen.
    int previousWallIndex = -1;
    int newWallIndex = -1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnWallChanged();
    DECLARE_MESSAGE_MAP()

private:
    void ClearCdsButtons();
    void MakeCdsButtons();
    void LayOut();
    void FillWalls(const tagAlarmRelate& relate);
    void AddSendRow(const tagRelateSend& send);
    void AddTtsRow(const tagRelateTts& tts);
    static void Renumber(CProcessListCtrl& list);
    // Reads both lists; false (nothing changed) after showing which row is wrong.
    bool ReadTargets(std::vector<tagRelateSend>& sends, std::vector<tagRelateTts>& tts);
    void Refuse(int tab, const wchar_t* text, int row);
    int ReadNumberEdit(int id, int fallback);

    IAlarmConfigHost* host = nullptr;
    int currentTab = OUT_TAB_MESSAGE;
    std::vector<std::int32_t> cdsResult;
    std::vector<tagRelateTts> ttsResult;
    std::vector<tagRelateSend> sendResult;
    std::map<int, int> cdsLoaded;
    std::map<int, std::unique_ptr<CButton>> cdsBoxes;
    int relateId = -1;
    // The combo line of the relation's wall found at load (-1: none); kept apart from the
    // window number, which the edit shows.
    int loadedWallLine = -1;
    int windowNumber = 1;
    int secondNumber = 1;
    // Item data of the wall line selected at OK; valid when wallChosen.
    std::uint32_t wallAddress = 0;
    bool wallChosen = false;
};

#pragma once
// The alarm-type chooser of the relation editor (dialog 195): one box per alarm type the source
// kind may have; a type that has a relation already is ticked and greyed. OK reports the source to
// the editor with WM_LINKAGE_TYPES_CHOSEN. For kinds with a single type it stays hidden and only
// holds the box states the editor creates from.

#include "mfc/AfxWin.h"
#include "mfc/Dialog.h"

// Box indices and the alarm type of each.
enum RelateTypeBox : int {
    TYPE_BOX_DETECT = 0,
    TYPE_BOX_COVER = 1,
    TYPE_BOX_LOSE = 2,
    TYPE_BOX_DISCONNECT = 3,
    TYPE_BOX_HOST = 4,
    TYPE_BOX_EXTERNAL = 5,
    TYPE_BOX_COUNT = 6,
};
int RelateTypeOfBox(int box);

// Used flags, in the order of alarm types 3, 2, 1, 4, 5.
constexpr int kUsedFlagCount = 5;

class CReSelectTypeDlg : public CDialog {
public:
    BOOL Create(CWnd* parent);

    void Setup(const char* sourceId, const int used[kUsedFlagCount], int object, int kind);
    void ForceType(int kind, int alarmCode);
    // Checks and enables the one box of a kind with a single type.
    void ForceSingleType(int kind);
    // The states written to the boxes of the window.
    void WriteBoxes();

    afx_msg void OnConfirm();
    afx_msg void OnDiscard();

    int checks[TYPE_BOX_COUNT] = {};
    int enables[TYPE_BOX_COUNT] = {};
    char sourceId[32] = {};
    int object = 0;
    int kind = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void ReadBoxes();
};

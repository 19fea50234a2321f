/*
 * Runs the dialog that assigns monitor plans to one decoder. One list shows the plans of the
 * host's monitor scheme, the other those the plan store holds under decoderKey. Rows carry the
 * plan id as item data, and that id links both lists to the store. Adding or removing a plan
 * changes list and store together, with no later save step. decoderKey and decoderLabel are only
 * read here, so they must be set before the dialog opens.
 */
#include "DlgNVDPlan.h"

#include <map>
#include <string>

#include "TvWallHost.h"
#include "VmsPlanFiles.h"
#include "model/XMLMonitorScheme.h"
#include "res/TvWallResources.h"
#include "skin/SkinServices.h"
#include "win/Controls.h"
#include "win/Utf.h"

BEGIN_MESSAGE_MAP(CDlgNVDPlan, CDialog)
    ON_BN_CLICKED(IDC_NVD_ADD, &CDlgNVDPlan::OnAddPlan)
    ON_BN_CLICKED(IDC_NVD_REMOVE, &CDlgNVDPlan::OnRemovePlan)
END_MESSAGE_MAP()

namespace {

CString Number(int n)
{
    CString text;
    text.Format(L"%d", n);
    return text;
}

// Gives -1 when nothing is selected; of several selected rows only the first one counts.
int FirstSelected(CListCtrl& list)
{
    return list.GetNextItem(-1, LVNI_SELECTED);
}

}  // namespace

CDlgNVDPlan::CDlgNVDPlan(ITvWallHost& host, CWnd* parent) : CDialog(IDD_NVD_PLAN_DIALOG, parent), host(host)
{
    RegisterTvWallResources();
}

BOOL CDlgNVDPlan::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    // The list members must be bound to their controls before columns and rows can be added.
    planList.SubclassDlgItem(IDC_NVD_PLAN_LIST, this);
    assignedList.SubclassDlgItem(IDC_NVD_ASSIGNED_LIST, this);
    for (CListCtrl* list : {&planList, &assignedList})
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    planList.InsertColumn(0, host.Translate(L"No."), LVCFMT_CENTER, 40);
    planList.InsertColumn(1, host.Translate(L"PlanName"), LVCFMT_CENTER, 100);
    assignedList.InsertColumn(0, host.Translate(L"No."), LVCFMT_CENTER, 40);
    assignedList.InsertColumn(1, host.Translate(L"NVD name"), LVCFMT_CENTER, 100);
    assignedList.InsertColumn(2, host.Translate(L"PlanName"), LVCFMT_CENTER, 100);
    FillPlanList();
    FillAssignedList();
    // Depends on the row count, so FillPlanList must have run before.
    prompt = host.Translate(planList.GetItemCount() == 0 ? L"Plan of used is empty, please add plan at first !"
                                                         : L"Please select plan for the NVD !");
    SetDlgItemText(IDC_NVD_PROMPT, prompt);
    return TRUE;
}

void CDlgNVDPlan::FillPlanList()
{
    planList.DeleteAllItems();
    XMLMonitorScheme& plan = host.MonitorPlan();
    int row = 0;
    // NextProject takes no argument, so the plan object itself keeps the position; the loop body
    // must not start another walk over it.
    for (XMLProject* project = plan.FirstProject(); project != nullptr; project = plan.NextProject()) {
        planList.InsertItem(row, Number(row + 1));
        planList.SetItemText(row, 1, Utf8ToWide(std::string(FieldText(project->name))).c_str());
        planList.SetItemData(row, project->id);
        ++row;
    }
}

// The id stored with the row is what OnAddPlan compares and OnRemovePlan passes to the store; the
// number and texts are for display.
void CDlgNVDPlan::AppendAssignedRow(int number, int planId, const CString& planName)
{
    const int row = assignedList.GetItemCount();
    assignedList.InsertItem(row, Number(number));
    assignedList.SetItemText(row, 1, Utf8ToWide(std::string(FieldText(decoderLabel))).c_str());
    assignedList.SetItemText(row, 2, planName);
    assignedList.SetItemData(row, static_cast<DWORD_PTR>(planId));
}

void CDlgNVDPlan::FillAssignedList()
{
    assignedList.DeleteAllItems();
    // The map sorts by id and holds each id once: plans 7 and 3 appear as No. 1 with id 3 and No.
    // 2 with id 7.
    std::map<int, std::string> plans;
    GetDecoderPlans(host.PlanStore(), std::string(FieldText(decoderKey)), plans);
    int number = 1;
    for (const auto& [id, name] : plans)
        AppendAssignedRow(number++, id, Utf8ToWide(name).c_str());
}

void CDlgNVDPlan::OnAddPlan()
{
    const int row = FirstSelected(planList);
    if (row < 0)
        return;
    const int planId = static_cast<int>(planList.GetItemData(row));
    // A plan that is already assigned is ignored, so its entries are not appended to the store a
    // second time.
    for (int i = 0; i < assignedList.GetItemCount(); ++i)
        if (static_cast<int>(assignedList.GetItemData(i)) == planId)
            return;
    XMLProject* project = host.MonitorPlan().FindProjectById(static_cast<std::uint32_t>(planId));
    // Falls back to the text shown in the list when the scheme no longer finds the id.
    const CString name = project != nullptr ? CString(Utf8ToWide(std::string(FieldText(project->name))).c_str())
                                            : planList.GetItemText(row, 1);
    AppendAssignedRow(assignedList.GetItemCount() + 1, planId, name);
    AppendPlanEntries(host.PlanStore(), std::string(FieldText(decoderKey)), planId, host.MonitorPlan(),
                      host.Organization());
}

void CDlgNVDPlan::OnRemovePlan()
{
    const int row = FirstSelected(assignedList);
    if (row < 0)
        return;
    // The id must be read before DeleteItem, since it goes away with the row. A negative id leaves
    // both row and store as they are.
    const int planId = static_cast<int>(assignedList.GetItemData(row));
    if (planId < 0)
        return;
    RemovePlanEntries(host.PlanStore(), std::string(FieldText(decoderKey)), planId);
    assignedList.DeleteItem(row);
}

// Plan files: the user's monitor plan exported whole to a file of the user's choice, and the tasks
// and plans ticked in the picker (dialog 212) merged into it from such a file.

#include "BottomToolDlg.h"

#include "CoreContext.h"
#include "InitLanguage.h"
#include "Translate.h"
#include "ModulePath.h"
#include "TaskEditors.h"
#include "ManageDlg.h"
#include "VelaVideoMonitorApp.h"
#include "mfc/FileDialog.h"
#include "model/XMLMonitorScheme.h"
#include "model/XMLWindow.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Writes the user's monitor plan to a chosen file and merges parts of such a file back. Import has
// two stages: the file is loaded into the picker's own document, and ImportSchemeItems later
// copies what is ticked there into the live plan, saves it and rebuilds the run menus. Names
// decide whether an item overwrites an existing one or is added. Tasks are merged before plans,
// because plan entries refer to tasks by id and the file's ids must first be translated into those
// of the live plan.
constexpr const wchar_t* kPlanFilter = L"XML Files (*.vplan) | *.vplan|All Files(*.*)|*.*|";
constexpr int kPlanLimit = 100;

void Say(CWnd* owner, const wchar_t* key)
{
    ::MessageBoxW(owner != nullptr ? owner->GetSafeHwnd() : nullptr, Translate(key).GetString(),
                  Translate(L"System Prompt").GetString(), MB_OK | MB_ICONEXCLAMATION);
}

// The position of the walk lies in the document behind next, so this must not be called from
// inside another walk over the same list, which would lose its place.
template <class Item, class Next>
int CountOf(Item* first, Next next)
{
    int count = 0;
    for (Item* item = first; item != nullptr; item = next())
        ++count;
    return count;
}

}  // namespace

// Plan names and file paths reach the document as ANSI text, so lookups by name pass through here.
// Offering 1023 bytes of a zeroed 1024 leaves room for the closing zero.
std::string PlanAnsiName(const CString& text)
{
    char narrow[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, text.GetString(), -1, narrow, 1023, nullptr, nullptr);
    return narrow;
}

bool CBottomToolDlg::ExportPlanFile(const CString& path)
{
    XMLMonitorScheme* plan = UserPlan();
    // A negative result of SaveFile means failure, and a missing plan is reported to the user in
    // the same way.
    const bool saved = plan != nullptr && plan->SaveFile(PlanAnsiName(path).c_str()) >= 0;
    Say(this, saved ? L"Success to export file!" : L"Failed to export file!");
    return saved;
}

void CBottomToolDlg::OnExportPlanFile()
{
    const CString folder = GetModulePathInfo().folder;
    CFileDialog dialog(FALSE, L"vplan", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER, kPlanFilter,
                       this);
    // The structure stores just the pointer, so folder has to stay alive until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    ExportPlanFile(dialog.GetPathName());
}

void CBottomToolDlg::OnImportPlanFile()
{
    CManageDlg* manage = context.GetWindow<CManageDlg>();
    CTaskEditors* editors = manage != nullptr ? manage->taskEditors.get() : nullptr;
    // The merge clears and refills tasks and plans of the same name, so it is not begun while an
    // editor has one open or, as tested next, while one runs.
    if (editors != nullptr &&
        (!editors->planDlg.editedProjectName.IsEmpty() || !editors->taskDlg.editedTaskName.IsEmpty())) {
        Say(this, L"please stop in config!");
        return;
    }
    if (!directTaskName.IsEmpty() || !runningPlanName.IsEmpty()) {
        Say(this, L"please stop in!");
        return;
    }
    const CString folder = GetModulePathInfo().folder;
    CFileDialog dialog(TRUE, L"vplan", nullptr, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER, kPlanFilter,
                       this);
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    ImportPlanFile(dialog.GetPathName());
    // The plan is read again from its file before its next use.
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->planLoaded = 0;
}

// First stage of the import: true means the picker now offers the file's items. The live plan is
// not touched here.
bool CBottomToolDlg::ImportPlanFile(const CString& path)
{
    context.HidePopupWindows();
    if (selectTask == nullptr || selectTask->GetSafeHwnd() == nullptr) {
        auto picker = std::make_unique<CSelectTaskDlg>();
        if (!picker->Create(nullptr, this))
            return false;
        // The member takes over the dialog only after its window exists, so a failed Create is not
        // kept for the next import.
        selectTask = std::move(picker);
    }
    XMLMonitorScheme& document = selectTask->document;
    // The picker is reused and may still hold the items of an earlier file, which would otherwise
    // be offered along with the new ones.
    document.ClearProjects();
    document.ClearTasks();
    if (document.LoadFile(PlanAnsiName(path).c_str()) < 0) {
        Say(this, L"Failed to import file!");
        return false;
    }
    if (document.FirstTask() == nullptr && document.FirstProject() == nullptr) {
        Say(this, L"No Task and Plan to In!");
        return false;
    }
    selectTask->CreateCheckBoxes();
    context.RegisterPopupWindow(selectTask->GetSafeHwnd());
    return true;
}

void CBottomToolDlg::ImportSchemeItems()
{
    XMLMonitorScheme* plan = UserPlan();
    if (plan == nullptr || selectTask == nullptr)
        return;
    XMLMonitorScheme& source = selectTask->document;
    std::vector<int> taskIds;
    std::vector<int> planIds;
    selectTask->GetCheckedIds(taskIds, true);
    selectTask->GetCheckedIds(planIds, false);

    // A merge that would pass the plan's hundred tasks or plans is refused before anything changes.
    int newTasks = 0;
    for (int id : taskIds) {
        XMLTask* task = source.FindTaskById(static_cast<std::uint32_t>(id));
        // Adds 1 only for a task whose name the live plan lacks; one with a known name is
        // overwritten in place and takes no extra room.
        newTasks += task != nullptr && plan->FindTask(task->name) == nullptr;
    }
    int newPlans = 0;
    for (int id : planIds) {
        XMLProject* project = source.FindProjectById(static_cast<std::uint32_t>(id));
        newPlans += project != nullptr && plan->FindProject(project->name) == nullptr;
    }
    const int tasks = CountOf(plan->FirstTask(), [&] { return plan->NextTask(); });
    const int plans = CountOf(plan->FirstProject(), [&] { return plan->NextProject(); });
    // With 98 tasks in the plan, two new ones make 100 and pass, while three make 101 and refuse
    // the whole merge, plans included.
    if (tasks + newTasks > kPlanLimit || plans + newPlans > kPlanLimit) {
        Say(this, L"Failed to import file!");
        return;
    }

    // From the file's task ids to those of the live plan. If task 5 of the file becomes task 12
    // here, a plan entry for 5 is added below as an entry for 12.
    std::map<std::uint32_t, std::uint32_t> mapped;
    for (int id : taskIds) {
        XMLTask* imported = source.FindTaskById(static_cast<std::uint32_t>(id));
        if (imported == nullptr)
            continue;
        XMLTask* target = plan->FindTask(imported->name);
        if (target != nullptr) {
            // The existing task keeps its id, so plans that already refer to it go on doing so and
            // get the new windows.
            target->ClearWindows();
            target->SetWindowCount(imported->windowCount);
        } else {
            target = plan->AddTask(imported->name, imported->windowCount);
            if (target == nullptr)
                continue;
        }
        mapped[imported->id] = target->id;
        const int count = std::min(imported->windowCount, XML_MAX_WINDOWS);
        for (int w = 0; w < count; ++w) {
            if (imported->windows[w] == nullptr)
                continue;
            // The pane's present record is freed before it is replaced. The new one is a clone
            // because the picker's document keeps its own, and a shared record would have two
            // owners.
            delete target->windows[w];
            target->windows[w] = imported->windows[w]->Clone();
        }
    }
    for (int id : planIds) {
        XMLProject* imported = source.FindProjectById(static_cast<std::uint32_t>(id));
        if (imported == nullptr)
            continue;
        XMLProject* target = plan->FindProject(imported->name);
        // Old entries are cleared first, so a plan of the same name ends up with the file's
        // schedule and not a mixture of both.
        if (target != nullptr)
            target->ClearITasks();
        else
            target = plan->AddProject(imported->name);
        if (target == nullptr)
            continue;
        // Entries of tasks not imported in this merge are left out.
        for (XMLITask* entry = imported->FirstITask(); entry != nullptr; entry = imported->NextITask()) {
            const auto found = mapped.find(entry->taskId);
            if (found != mapped.end())
                target->AddITask(found->second, entry->beginTime, entry->endTime);
        }
    }
    if (CVelaVideoMonitorApp* app = GetVelaApp())
        app->SaveMonitorPlan(*plan);
    Say(this, L"Success to import file!");
    RebuildRunMenus();
}

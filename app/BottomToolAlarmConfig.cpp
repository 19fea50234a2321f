// The alarm menu's configuration dialogs: the alarm task and plan dialogs, the relation editor
// and the alarm output list, made together when one of them is first needed (a menu command, or
// the alarm centre showing a relation) and only hidden afterwards; the global alarm settings,
// made when first chosen. Nothing they show is kept while they do not exist: they read the
// engine's tasks, plans and relations as they open, and the device list as they are made.
#include "AppAlarmConfigHost.h"
#include "BottomToolDlg.h"
#include "CoreContext.h"
#include "UserRights.h"
#include "alarm/engine/dialogs/AlarmOutDlg.h"
#include "alarm/engine/dialogs/AlarmPlanDlg.h"
#include "alarm/engine/dialogs/ConfigAlarmDlg.h"
#include "alarm/engine/dialogs/GlobalAlarmDlg.h"
#include "alarm/engine/dialogs/RelateAlarmDlg.h"
#include "devices/DeviceTreeDlg.h"

CAppAlarmConfigHost& CBottomToolDlg::AlarmConfigHost()
{
    if (alarmConfigHost == nullptr)
        alarmConfigHost = std::make_unique<CAppAlarmConfigHost>(context);
    return *alarmConfigHost;
}

void CBottomToolDlg::CreateAlarmConfigDialogs()
{
    if (relateAlarmDlg == nullptr) {
        auto relate = std::make_unique<CRelateAlarmDlg>();
        if (relate->Create(this, &AlarmConfigHost())) {
            relate->ShowWindow(SW_HIDE);
            // The organisation may have arrived before the editor existed.
            relate->SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
            relateAlarmDlg = std::move(relate);
            context.SetWindow<CRelateAlarmDlg>(relateAlarmDlg.get());
            context.SetWindow<CAlarmOutTvWnd>(&relateAlarmDlg->outputEditor.picture);
        }
    }
    if (alarmTaskDlg == nullptr) {
        auto task = std::make_unique<CConfigAlarmDlg>();
        if (task->Create(this, &AlarmConfigHost())) {
            task->ShowWindow(SW_HIDE);
            task->SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
            alarmTaskDlg = std::move(task);
            context.SetWindow<CConfigAlarmDlg>(alarmTaskDlg.get());
        }
    }
    if (alarmPlanDlg == nullptr) {
        auto plan = std::make_unique<CAlarmPlanDlg>();
        if (plan->Create(this, &AlarmConfigHost())) {
            plan->ShowWindow(SW_HIDE);
            alarmPlanDlg = std::move(plan);
            context.SetWindow<CAlarmPlanDlg>(alarmPlanDlg.get());
        }
    }
    if (alarmOutDlg == nullptr) {
        auto outputs = std::make_unique<CAlarmOutDlg>();
        if (outputs->Create(nullptr)) {
            outputs->ShowWindow(SW_HIDE);
            alarmOutDlg = std::move(outputs);
        }
    }
}

void CBottomToolDlg::DestroyAlarmConfigDialogs()
{
    if (context.GetWindow<CRelateAlarmDlg>() == relateAlarmDlg.get()) {
        context.SetWindow<CRelateAlarmDlg>(nullptr);
        context.SetWindow<CAlarmOutTvWnd>(nullptr);
    }
    context.ClearWindow<CConfigAlarmDlg>(alarmTaskDlg.get());
    context.ClearWindow<CAlarmPlanDlg>(alarmPlanDlg.get());
    if (context.GetWindow<CGlobalAlarmDlg>() == globalAlarmDlg.get()) {
        context.SetWindow<CGlobalAlarmDlg>(nullptr);
        context.SetWindow<CAlarmTvWnd>(nullptr);
    }
    globalAlarmDlg.reset();
    alarmOutDlg.reset();
    relateAlarmDlg.reset();
    alarmTaskDlg.reset();
    alarmPlanDlg.reset();
}

// Each dialog asks the right of its own button in the alarm centre, whichever way it is reached.
void CBottomToolDlg::OnAlarmTask()
{
    if (!UserMay(UserSettings(context), kRightAlarmTask))
        return;
    CreateAlarmConfigDialogs();
    if (alarmTaskDlg != nullptr)
        alarmTaskDlg->Open();
}

void CBottomToolDlg::OnAlarmPlan()
{
    if (!UserMay(UserSettings(context), kRightAlarmPlan))
        return;
    CreateAlarmConfigDialogs();
    if (alarmPlanDlg != nullptr)
        alarmPlanDlg->Open();
}

void CBottomToolDlg::OnAlarmRelate()
{
    if (!UserMay(UserSettings(context), kRightAlarmRelate))
        return;
    CreateAlarmConfigDialogs();
    if (relateAlarmDlg != nullptr)
        relateAlarmDlg->OpenEditor();
}

void CBottomToolDlg::OnAlarmGlobal()
{
    if (!UserMay(UserSettings(context), kRightAlarmGlobal))
        return;
    if (globalAlarmDlg == nullptr) {
        auto global = std::make_unique<CGlobalAlarmDlg>();
        if (!global->Create(this, &AlarmConfigHost()))
            return;
        globalAlarmDlg = std::move(global);
        context.SetWindow<CGlobalAlarmDlg>(globalAlarmDlg.get());
        context.SetWindow<CAlarmTvWnd>(&globalAlarmDlg->tvPicture);
    }
    globalAlarmDlg->Open();
}

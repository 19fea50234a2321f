#pragma once
// The resources of the TV-wall windows: the TV-wall window (dialog 365) and its decoder plan
// assignment dialog (368). Registered once, by the first of them that is created.

#include "win/Types.h"

constexpr UINT IDD_TVWALL_DIALOG = 365;
constexpr int IDC_TVWALL_TREE = 1351;

constexpr UINT IDD_NVD_PLAN_DIALOG = 368;
constexpr int IDC_NVD_PLAN_LIST = 1286;
constexpr int IDC_NVD_ASSIGNED_LIST = 1350;
constexpr int IDC_NVD_ADD = 145;
constexpr int IDC_NVD_REMOVE = 1228;
constexpr int IDC_NVD_PROMPT = 1089;

void RegisterTvWallResources();

#pragma once
// The update progress dialog (dialog 120, "AutoUpdate"): the log of the download, its progress bar
// and the one action button. Registered when the dialog is first made.

#include "win/Types.h"

constexpr UINT IDD_SOFT_UPDATA_DIALOG = 120;
constexpr int IDC_UPDATA_LOG = 1084;
constexpr int IDC_UPDATA_PROGRESS = 1085;
constexpr int IDC_UPDATA_BUTTON = 1228;
constexpr int IDC_UPDATA_DEGREE = 1229;

void RegisterSoftUpdataResources();

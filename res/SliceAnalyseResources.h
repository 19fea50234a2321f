#pragma once
// The slice-analysis window of the playback module (dialog 229): the window its skin fills with
// controls, and the time picker the skin does not make.

#include "win/Types.h"

constexpr UINT IDD_SLICE_ANALYSE = 229;
constexpr int IDC_SLICE_TIME_PICKER = 1084;

void RegisterSliceAnalyseResources();

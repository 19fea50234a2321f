#pragma once
// Tool tip windows list their tools: TTM_ENUMTOOLS fills a TTTOOLINFOW with the tool at the
// index in wParam (its text too, unless the owner supplies it on demand) and answers FALSE past
// the last one.

#include "win/Controls.h"

constexpr UINT TTM_ENUMTOOLSW = WM_USER + 58;
constexpr UINT TTM_ENUMTOOLS = TTM_ENUMTOOLSW;

#pragma once

namespace setvane {

// The administration session's pages share one look: the margin around and between their
// controls and the width of their buttons.
constexpr int kPageMargin = 12;
constexpr int kPageButtonWidth = 96;

}  // namespace setvane

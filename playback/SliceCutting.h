#pragma once
// The arithmetic of slice analysis, apart from its window: how many slices a span holds, how a
// slice is fitted to the recordings of the day, the cutting of the span, the labels of a slice,
// which slices the three zoom windows show and which eight slice windows are visible.

#include "WindowPlayState.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int kMaxSlices = 20;
constexpr int kVisibleSlices = 8;

struct tagSliceSpan {
    std::int64_t begin = 0;  // both inclusive
    std::int64_t end = 0;
};
using SliceTable = std::array<tagSliceSpan, kMaxSlices>;

// The leading number of a combo entry ("5Min" is 5); 0 when the text does not start with one.
int LeadingMinutes(const std::wstring& text);

// Before + After minutes cut by Interval minutes: 0 with the number of slices, or the tip that
// refuses it (29 when the interval is longer than the span, 28 for more than twenty slices).
int CheckSliceCount(int before, int after, int interval, int& slices);

// Fits the slice [s, e] to the recordings: moved to the next record when its begin has none,
// cut at the end of the records that continue each other. 1 fully covered, 0 cut short, -1 no
// record for it.
int FitSlice(const tagWindowPlayState& state, std::int64_t& s, std::int64_t& e);

// Cuts [spanBegin, spanEnd] into slices of length seconds fitted to the recordings, at most
// twenty; the table is cleared first. Returns the number of slices.
int CutSlices(const tagWindowPlayState& state, std::int64_t spanBegin, std::int64_t spanEnd, std::int64_t length,
              SliceTable& table);

// "%H:%M:%S" of a slice's begin in local time, and "03/12" for slice 3 of 12.
std::wstring SliceTimeLabel(std::int64_t begin);
std::wstring SliceNumberLabel(int number, int count);

// The slices the three zoom windows show for a selected slice. A click shows the slice between
// its neighbours; playback moving on keeps three slices at the ends of the table. -1: none.
std::array<int, 3> ZoomSlicesForClick(int slice);
std::array<int, 3> ZoomSlicesForPlayback(int slice);

// The first visible slice that shows the slice, given the first visible one now.
int FirstVisibleShowing(int slice, int firstVisible);

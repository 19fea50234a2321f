/*
 * Cuts a span of time into slices that lie on recorded footage and works out the texts and window
 * positions for them. CheckSliceCount tells whether the minutes asked for fit the table, while
 * CutSlices walks the span and hands each candidate to FitSlice, which moves or shortens it in
 * place. Times are whole seconds with both ends inclusive, so a slice of 300 seconds runs from 0
 * to 299 and the next starts at 300.
 */
#include "SliceCutting.h"

#include "win/Time.h"

#include <cwchar>
#include <cwctype>
#include <ctime>

int LeadingMinutes(const std::wstring& text)
{
    int value = 0;
    for (wchar_t c : text) {
        if (!std::iswdigit(c))
            break;
        value = value * 10 + (c - L'0');
        if (value > 100000)  // no real entry is near this; keeps the product in range
            break;
    }
    return value;
}

int CheckSliceCount(int before, int after, int interval, int& slices)
{
    slices = 0;
    const int total = before + after;
    // An interval of 0 minutes (an entry without a number) is refused like one longer than the span.
    if (total < interval || interval <= 0)
        return 29;
    // Rounds up so that the rest of the span gets a slice of its own: 60 minutes cut by 7 give (60
    // + 6) / 7 = 9.
    const int count = (total + interval - 1) / interval;
    if (count > kMaxSlices)
        return 28;
    slices = count;
    return 0;
}

int FitSlice(const tagWindowPlayState& state, std::int64_t& s, std::int64_t& e)
{
    // Here length is end minus begin, one less than the seconds covered, so that adding it to a
    // new begin keeps the slice's size.
    const auto length = static_cast<std::int64_t>(static_cast<std::uint32_t>(e) - static_cast<std::uint32_t>(s));
    tagWindowRecordFile entry;
    std::int64_t at = s;
    std::int64_t reach = 0;
    if (FindFileAtOrAfter(at, state, entry, true) == 1) {
        if (at != s) {
            s = at;
            e = s + length;
        }
        reach = RecordEnd(entry.recordFile);
    } else {
        if (state.FindFileStartingFrom(s + 1, entry, true) != 1)
            return -1;
        s = RecordBegin(entry.recordFile);
        e = s + length;
        reach = RecordEnd(entry.recordFile);
    }
    if (e <= reach)
        return 1;
    // Records that hold the second after the reach continue the coverage.
    for (std::size_t guard = 0; guard <= state.recordFiles.size(); ++guard) {
        std::int64_t next = reach + 1;
        // A changed next means the search jumped over a gap, and a slice does not reach across
        // one.
        if (FindFileAtOrAfter(next, state, entry, true) != 1 || next != reach + 1)
            break;
        const std::int64_t end = RecordEnd(entry.recordFile);
        if (end <= reach)
            break;
        reach = end;
        if (e <= reach)
            return 1;
    }
    e = reach;
    return reach != s ? 0 : -1;
}

int CutSlices(const tagWindowPlayState& state, std::int64_t spanBegin, std::int64_t spanEnd, std::int64_t length,
              SliceTable& table)
{
    table.fill({});
    int count = 0;
    std::int64_t s = spanBegin;
    std::int64_t e = s + length - 1;
    while (count < kMaxSlices && s < spanEnd) {
        if (e > spanEnd)
            e = spanEnd;
        // A single second left at the end makes no slice.
        if (s >= e)
            break;
        if (FitSlice(state, s, e) == -1)
            break;
        if (s >= spanEnd)
            break;
        // A fitted slice moved towards the span's end still stops there.
        if (e > spanEnd)
            e = spanEnd;
        table[static_cast<std::size_t>(count)] = {s, e};
        ++count;
        s = e + 1;
        e = s + length - 1;
    }
    return count;
}

std::wstring SliceTimeLabel(std::int64_t begin)
{
    std::tm local{};
    if (!PlatformLocalTime(static_cast<std::time_t>(begin), &local))
        return L"";
    wchar_t text[16];
    swprintf(text, std::size(text), L"%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::wstring SliceNumberLabel(int number, int count)
{
    auto two = [](int value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); };
    return two(number) + L"/" + two(count);
}

std::array<int, 3> ZoomSlicesForClick(int slice)
{
    return {slice - 1, slice, slice + 1};
}

std::array<int, 3> ZoomSlicesForPlayback(int slice)
{
    if (slice == 0)
        return {0, 1, 2};
    if (slice == kMaxSlices - 1)
        return {kMaxSlices - 3, slice - 1, slice};
    return {slice - 1, slice, slice + 1};
}

// Moves the row by the least that brings the slice in: with 0 first, slice 10 gives 10 - 7 = 3 and
// slices 3 to 10 show.
int FirstVisibleShowing(int slice, int firstVisible)
{
    if (slice < firstVisible)
        return slice;
    if (slice >= firstVisible + kVisibleSlices)
        return slice - (kVisibleSlices - 1);
    return firstVisible;
}

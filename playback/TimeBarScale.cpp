/*
 * Converts between times and pixels on the two bars and grades a finished drag. A pitch is the
 * width of one hour or one minute; the markers multiply by it, and the reverse functions divide by
 * it, first for the large unit and then for the rest. Because both ways truncate, a time read back
 * from its own marker can come out a little early.
 */
#include "TimeBarScale.h"

#include <cmath>
#include <cstdlib>

namespace {

int TruncatedPixels(double value)
{
    return static_cast<int>(std::trunc(value));
}

double DayPitch(int rightEdge)
{
    return (rightEdge - kTimeBarLeft) / 24.0;
}

double MinutePitch(int rightEdge)
{
    return (rightEdge - kTimeBarLeft) / 60.0;
}

int WholeMinutesBetween(const TimeOfDay& current, const TimeOfDay& committed)
{
    const int now = current.hour * 3600 + current.minute * 60 + current.second;
    const int then = committed.hour * 3600 + committed.minute * 60 + committed.second;
    return (now - then) / 60;
}

}  // namespace

int DayMarkerX(int rightEdge, int hour, int minute)
{
    if (rightEdge <= 0)
        return -1;
    // With the edge at 701 the pitch is 641 / 24, about 26.7, so 12:30 lands on 393; DayBarTime
    // turns 393 back into 12:26.
    const int x = TruncatedPixels(kTimeBarLeft + DayPitch(rightEdge) * (hour + minute / 60.0));
    return x >= 0 ? x : -1;
}

int MinuteMarkerX(int rightEdge, int minute, int second)
{
    if (rightEdge <= 0)
        return -1;
    const int x = TruncatedPixels(kTimeBarLeft + MinutePitch(rightEdge) * (minute + second / 60.0));
    return x >= 0 ? x : -1;
}

bool DayBarTime(int rightEdge, int x, int& hour, int& minute)
{
    if (rightEdge <= kTimeBarLeft)
        return false;
    const double pitch = DayPitch(rightEdge);
    const double d = x - kTimeBarLeft;
    const int h = TruncatedPixels(d / pitch);
    const int m = TruncatedPixels(std::trunc(d - h * pitch) / pitch * 60.0);
    // Just left of the bar the hour still truncates to 0, and the negative minute is what refuses
    // the position.
    if (h < 0 || h > 23 || m < 0 || m > 60)
        return false;
    hour = h;
    minute = m;
    return true;
}

bool MinuteBarTime(int rightEdge, int x, int& minute, int& second)
{
    if (rightEdge <= kTimeBarLeft)
        return false;
    const double pitch = MinutePitch(rightEdge);
    const double d = x - kTimeBarLeft;
    const int m = TruncatedPixels(d / pitch);
    const int s = TruncatedPixels(std::trunc(d - m * pitch) / pitch * 60.0);
    if (m < 0 || m > 59 || s < 0 || s > 60)
        return false;
    minute = m;
    second = s;
    return true;
}

TimeBarNotice DayDragNotice(const TimeOfDay& current, const TimeOfDay& committed)
{
    return std::abs(WholeMinutesBetween(current, committed)) >= 20 ? TimeBarNotice::Jump : TimeBarNotice::Changed;
}

TimeBarNotice MinuteDragNotice(const TimeOfDay& current, const TimeOfDay& committed)
{
    // The remainder drops whole hours: 61 minutes count as 1, a small step, and 62 as 2, a jump.
    return std::abs(WholeMinutesBetween(current, committed) % 60) > 1 ? TimeBarNotice::Jump : TimeBarNotice::Changed;
}

#pragma once
// The arithmetic of the hour-and-minute bar: both bars start at x = 60 and end at the right edge
// the owner gives; the day bar spans 24 hours, the minute bar the 60 minutes of the current hour.
// Every conversion to a pixel or a time unit truncates toward zero.

constexpr int kTimeBarLeft = 60;

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Marker positions of a time; -1 when the edge is not set or the position would be negative.
int DayMarkerX(int rightEdge, int hour, int minute);
int MinuteMarkerX(int rightEdge, int minute, int second);

// A day-bar position as an hour and a minute; false when it lies outside the day or the edge is
// not set.
bool DayBarTime(int rightEdge, int x, int& hour, int& minute);
// A minute-bar position as a minute and a second of the hour.
bool MinuteBarTime(int rightEdge, int x, int& minute, int& second);

// What a drag that ends tells the owner: a small step asks to go on from the time, a large one to
// search again. The day marker jumps at 20 minutes or more; the minute marker at more than one
// minute, whole hours left out.
enum class TimeBarNotice { Changed, Jump };
TimeBarNotice DayDragNotice(const TimeOfDay& current, const TimeOfDay& committed);
TimeBarNotice MinuteDragNotice(const TimeOfDay& current, const TimeOfDay& committed);

#pragma once
// Day numbers of local calendar days, shared by the record searches and the playback timelines.

#include <cstdint>

// Whole local calendar days from 2000-01-01 to the local day that holds a time (seconds since
// 1970): a count of dates, not of 86400-second spans, so that days of a zone with summer time
// keep one number from their first second to their last. -1 for times up to and including
// 2000-01-01 00:00:00 local time, and when the local reference cannot be computed.
std::int64_t DaysSince2000(std::int64_t time);

// Days from 1970-01-01 to a proleptic Gregorian date (month 1..12); negative before 1970.
std::int64_t CivilDayNumber(int year, int month, int day);

// The time (seconds since 1970) of a local date (month 1..12) and time of day, as the C library
// makes it: the system decides daylight saving, and fields out of range carry into the next ones.
// -1 when the date has no such time.
std::int64_t LocalDateTime(int year, int month, int day, int hour, int minute, int second);

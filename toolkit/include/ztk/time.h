/*
 * Declares a calendar time kept as separate fields and a duration kept as days plus parts of a
 * day, with arithmetic linking the two. A time minus a time gives a duration, and a duration added
 * to or taken from a time gives another time. Both types convert to 64-bit counts of 100
 * nanoseconds. The setters store what they get unchecked, so a time can hold an impossible date
 * until to_100nanosecs refuses it.
 */
#pragma once

#include "ztk/exception.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace ztk {

// Declared ahead because time's operators take a timer while timer's constructor takes two times.
class timer;

// A calendar time with millisecond resolution.
class ZTK_API time : public ref_obj {
public:
    enum time_enum { local = 0, utc = 1 };
    // Counts from 1, so december is 12 and a table of 13 entries can be indexed by month without
    // subtracting one.
    enum month { january = 1, february, march, april, may, june, july, august, september, october, november, december };
    // no_day is one past the last index of ms_day_names, so it must be ruled out before a name is
    // looked up.
    enum day_of_week { sunday = 0, monday, tuesday, wednesday, thursday, friday, saturday, no_day = 7 };

    static const char* const ms_day_names[7];
    static const char* const ms_month_names[13];
    static const unsigned char ms_month_days[13];

    // Reads the clock; any other value leaves a zero time with no day of week.
    explicit time(time_enum which = local);
    // Day comes first and year third; with the two swapped the call would still compile, and 2024
    // as a day would be cut to 232.
    time(unsigned char day, month month, unsigned short year, unsigned char hour = 0, unsigned char minute = 0,
         unsigned char second = 0, unsigned short milliseconds = 0);
    // From 100-nanosecond intervals since 1 January 1601; fills in the day of week.
    explicit time(long long file_time);
    time(const time& other);
    time& operator=(const time& other);

    bool operator==(const time& other) const;
    bool operator!=(const time& other) const { return !(*this == other); }

    void read_system();
    void read_local();
    bool write_system() const;
    bool write_local() const;

    // Throws ztk::exception when the fields are no valid date.
    long long to_100nanosecs() const;
    string to_string() const;

    unsigned short get_year() const { return m_year; }
    month get_month() const { return m_month; }
    day_of_week get_day_of_week() const { return m_day_of_week; }
    unsigned char get_day() const { return m_day; }
    unsigned char get_hour() const { return m_hour; }
    unsigned char get_minute() const { return m_minute; }
    unsigned char get_second() const { return m_second; }
    unsigned short get_milliseconds() const { return m_milliseconds; }
    // No setter touches another field: after set_day the day of week is still that of the earlier
    // date until it is set too.
    void set_year(unsigned short year) { m_year = year; }
    void set_month(month month) { m_month = month; }
    void set_day_of_week(day_of_week day) { m_day_of_week = day; }
    void set_day(unsigned char day) { m_day = day; }
    void set_hour(unsigned char hour) { m_hour = hour; }
    void set_minute(unsigned char minute) { m_minute = minute; }
    void set_second(unsigned char second) { m_second = second; }
    void set_milliseconds(unsigned short milliseconds) { m_milliseconds = milliseconds; }

    time& operator+=(const timer& duration);
    time& operator-=(const timer& duration);

    // The day count used for differences of calendar dates.
    long day_number() const;
    static bool is_leap_year(unsigned short year);

private:
    void assign_file_time(long long file_time);
    // The pointer is untyped, so the compiler cannot check that the caller passes the expected
    // structure.
    void assign(const void* system_time);

    unsigned short m_year = 0;
    // Zero lies outside the named months, so code that switches on the month must expect it.
    month m_month = month(0);
    day_of_week m_day_of_week = no_day;
    unsigned char m_day = 0;
    unsigned char m_hour = 0;
    unsigned char m_minute = 0;
    unsigned char m_second = 0;
    unsigned short m_milliseconds = 0;
};

// A duration, as days and the parts of a day.
class ZTK_API timer : public ref_obj {
public:
    // Not explicit, so a plain number converts to a duration in days: adding 1 to a time means one
    // day later.
    timer(long days = 0, signed char hours = 0, signed char minutes = 0, signed char seconds = 0,
          short milliseconds = 0);
    // end minus start.
    timer(const time& start, const time& end);
    timer(const timer& other);
    timer& operator=(const timer& other);

    bool operator==(const timer& other) const;
    bool operator!=(const timer& other) const { return !(*this == other); }

    // In 100-nanosecond units.
    long long to_int64() const;
    string to_string() const;

    long get_days() const { return m_days; }
    signed char get_hours() const { return m_hours; }
    signed char get_minutes() const { return m_minutes; }
    signed char get_seconds() const { return m_seconds; }
    short get_milliseconds() const { return m_milliseconds; }
    void set_days(long days) { m_days = days; }
    void set_hours(signed char hours) { m_hours = hours; }
    void set_minutes(signed char minutes) { m_minutes = minutes; }
    void set_seconds(signed char seconds) { m_seconds = seconds; }
    void set_milliseconds(short milliseconds) { m_milliseconds = milliseconds; }

private:
    long m_days;
    // Signed, so that a negative duration can be held part by part; this type reaches from -128 to
    // 127.
    signed char m_hours;
    signed char m_minutes;
    signed char m_seconds;
    short m_milliseconds;
};

ZTK_API time operator+(const time& start, const timer& duration);
ZTK_API time operator-(const time& start, const timer& duration);
ZTK_API timer operator-(const time& end, const time& start);

} // namespace ztk
